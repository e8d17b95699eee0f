// hb_rc: compiles a module's resource script into its resource area.
//
//   hb_rc [-I dir]... -o area.bin [-s stub.cpp] [-d depfile] script.rc
//
// Errors name the file and line; the exit status is 1 on any error, so the
// build stops.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "compile.h"
#include "rc_error.h"

namespace {

// Turns the command line into one compile_file() call and writes what comes back: the area first,
// then on request a module stub built from the area's and the script's paths, and a make
// dependency file. A malformed command line ends with status 2 through usage(), while a
// compile_error or a failed write ends with 1.
int usage() {
  std::cerr << "usage: hb_rc [-I dir]... -o area.bin [-s stub.cpp] [-d depfile] script.rc\n";
  return 2;
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string escape_make(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  hb::rc::compile_options options;
  std::string output, stub, depfile, script;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the argument after the option and moves i onto it, so the loop does not read it again
    // as an option or as the script. Returns false when the option is the last argument.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (a == "-I") {
      std::string d;
      if (!value(d)) return usage();
      options.include_dirs.push_back(d);
    } else if (a.rfind("-I", 0) == 0 && a.size() > 2) {
      options.include_dirs.push_back(a.substr(2));
    } else if (a == "-o") {
      if (!value(output)) return usage();
    } else if (a == "-s") {
      if (!value(stub)) return usage();
    } else if (a == "-d") {
      if (!value(depfile)) return usage();
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else if (script.empty()) {
      script = a;
    } else {
      return usage();
    }
  }
  if (script.empty() || output.empty()) return usage();

  try {
    hb::rc::compile_result r = hb::rc::compile_file(script, options);
    if (!write_file(output, std::string(r.area.begin(), r.area.end()))) {
      std::cerr << output << ": error: cannot write the resource area\n";
      return 1;
    }
    if (!stub.empty() && !write_file(stub, hb::rc::module_stub(output, script))) {
      std::cerr << stub << ": error: cannot write the module stub\n";
      return 1;
    }
    if (!depfile.empty()) {
      std::string deps = escape_make(output) + ":";
      for (const auto& f : r.files_read) deps += " \\\n  " + escape_make(f);
      deps += "\n";
      if (!write_file(depfile, deps)) {
        std::cerr << depfile << ": error: cannot write the dependency file\n";
        return 1;
      }
    }
  } catch (const hb::rc::compile_error& e) {
    std::cerr << e.what() << "\n";
    // Removes the area, even one left by an earlier run, so that a build does not take it for the
    // result of the script that failed.
    std::remove(output.c_str());
    return 1;
  }
  return 0;
}
