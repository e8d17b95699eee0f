// The script's preprocessor: #include, #define, #undef and conditionals over
// object-like macros, giving one stream of macro-expanded tokens.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tokens.h"

namespace hb::rc {

class preprocessor {
 public:
  explicit preprocessor(std::vector<std::string> include_dirs);

  // Reads a script file (with everything it includes) into the stream.
  void run_file(const std::string& path);
  // Reads script text given in memory; includes are looked up in the dirs.
  void run_text(const std::string& text, const std::string& name);

  token_list take_tokens();
  // Every file read, for the build's dependency list.
  const std::set<std::string>& files_read() const { return files_; }
  // The folder of the script first read: files that resources name are
  // looked up there first.
  const std::string& script_dir() const { return script_dir_; }
  const std::vector<std::string>& include_dirs() const { return dirs_; }

 private:
  struct macro_def {
    token_list body;
    bool function_like = false;
  };
  struct condition {
    bool active;       // lines are taken
    bool taken;        // some branch was already taken
    bool outer_active; // the enclosing region is taken
  };

  void run(const std::string& text, const std::string& file, int depth);
  void directive(const std::string& line, const location& where, const std::string& file,
                 int depth);
  void emit(const token& t, std::set<std::string>& hidden, const location& use);
  bool active() const { return conds_.empty() || conds_.back().active; }
  int64_t eval_condition(const std::string& text, const location& where);
  std::string find_include(const std::string& name, bool angle, const std::string& from_file) const;

  std::vector<std::string> dirs_;
  std::map<std::string, macro_def> macros_;
  std::vector<condition> conds_;
  token_list out_;
  std::set<std::string> files_;
  std::string script_dir_;
};

// Splits one line or text into tokens (no directives, no macros).
token_list lex_text(const std::string& text, const location& where);

}  // namespace hb::rc
