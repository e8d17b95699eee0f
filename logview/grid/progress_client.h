// The two sides of a long operation of the log views run inside a modal
// progress window: the window (IProgressServer) and the worker it runs
// (IProgressClient). The grid is the worker of its export and copy.
#pragma once

class IProgressServer {
 public:
  // From now on OK and Cancel do not close the window; 1.
  virtual int begin() = 0;
  // -1 when the user cancelled, 0 without a progress bar, else 1.
  virtual int step(int position) = 0;
  // Allows closing again and closes the window; 1.
  virtual int end() = 0;

 protected:
  ~IProgressServer() = default;
};

class IProgressClient {
 public:
  virtual int run(IProgressServer* server, int parameter) = 0;

 protected:
  ~IProgressClient() = default;
};
