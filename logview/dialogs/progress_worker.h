// The two sides of a long operation under the progress window: the window
// serves IProgressServer, the worker (the grid's export) is an
// IProgressClient that the window runs once it shows.
#pragma once

class IProgressServer {
 public:
  // From now on OK and Cancel leave the window open; 1.
  virtual int begin() = 0;
  // Shows position and keeps the window alive: -1 when the user pressed
  // Esc, 0 without a progress bar, else 1.
  virtual int step(int position) = 0;
  // Lets the window close again and closes it; 1.
  virtual int end() = 0;

 protected:
  ~IProgressServer() = default;
};

class IProgressClient {
 public:
  // The operation; its result is the worker's own.
  virtual int run(IProgressServer* server, int parameter) = 0;

 protected:
  ~IProgressClient() = default;
};
