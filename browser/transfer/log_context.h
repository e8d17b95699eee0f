// The per-object trace context of the browser bar and the browser plug-in
// manager: every line names the object and the operation it comes from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <windows.h>

class log_context {
 public:
  log_context() = default;
  // Starts with the log file of another context (the module's), and its
  // size bound.
  explicit log_context(const log_context& module_context)
      : log_file_(module_context.log_file_), bound_(module_context.bound_) {}
  log_context& operator=(const log_context&) = delete;

  // Sets the log file (in the module's folder when asked and a module is
  // known, else the name as given), reads the trace flags and, when rotate
  // is set and files are written, moves the previous file to ".0".
  void open(const char* file_name, bool rotate, bool in_module_folder);
  void set_module(HMODULE module) { module_ = module; }
  // Keeps the open log file below limit bytes while the module runs: a line
  // that finds it there first moves it to ".0", as a start does. One
  // process of those that write the file moves it at a time.
  void bound_size(uint64_t limit);

  // "[+]"/"[-]" line with the current object and location; subject adds
  // "[ob:%s]".
  void trace(const char* text, const char* subject, bool success) const;
  // A line of the named operation that leaves the context as it is, for
  // objects traced from several threads at once.
  void trace_at(const char* location, const char* text, const char* subject, bool success) const;
  // The same with "; reason: 0x%08x".
  void trace_reason(const char* text, const char* subject, bool success, DWORD reason) const;

  void set_object(const char* name) { object_ = name ? name : ""; }
  void set_default_object(const char* name) { default_object_ = name ? name : ""; }
  void restore_object_name() {
    if (!default_object_.empty()) object_ = default_object_;
  }

  const std::string& log_file() const { return log_file_; }
  const std::string& object() const { return object_; }
  const std::string& location() const { return location_; }

  // An operation's scope: sets its location, restores the one before it
  // and the default object at its end.
  class operation {
   public:
    operation(log_context& context, const char* name);
    ~operation();
    operation(const operation&) = delete;
    operation& operator=(const operation&) = delete;

   private:
    log_context& context_;
    std::string saved_;
  };

 private:
  void write_line(const char* line) const;

  struct size_bound;

  std::string log_file_;
  std::string object_;
  std::string location_;
  std::string default_object_;
  std::string saved_location_;
  HMODULE module_ = nullptr;
  std::shared_ptr<size_bound> bound_;
};

// Appends text to the named file, every LF written as CR LF and every CR
// dropped; nothing when the name is null or the file cannot be opened.
void log_file_writer(const char* file_name, const char* text);
