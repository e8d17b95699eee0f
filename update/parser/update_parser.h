// The update description model: components (archives), applications and
// install scripts, read from a .qus file. One instance serves the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <windows.h>

// The longest component file name a description may hold.
constexpr size_t kComponentFileNameMax = 49;

struct update_component {
  uint32_t id = 0;
  std::string file_name;     // at most 49 characters, a plain file name
  std::string archive_name;  // at most 29 characters, ending ".zip"
  std::string local_path;
  std::string description;  // at most 49 characters
  FILETIME file_time = {};
  uint32_t size = 0;
  bool hidden = false;
  bool to_download = false;
  std::vector<uint32_t> required_ids;
  std::vector<update_component*> required;
};

struct update_application {
  uint32_t id = 0;
  uint32_t script = 0;
  std::string title;  // at most 29 characters
  bool found = false;
  std::string folder;
  std::string exec;          // at most 49 characters
  std::string exec_to_find;  // at most 49 characters
  bool to_update = false;
  std::vector<uint32_t> component_ids;
  std::vector<update_component*> components;
  bool up_to_date = false;
  int32_t build = 0;
  FILETIME file_time = {};
};

struct update_script {
  std::string name;
  std::string text;
};

class CUpdateParser {
 public:
  virtual ~CUpdateParser() = default;

  // Reads the named file of the download folder into the model, which is
  // not cleared first. Every failure is a critical error-list entry.
  bool load_file(const char* file_name);
  void clear();

  update_component* find_component_by_archive(const char* name) const;
  update_application* find_application(uint32_t id) const;
  update_application* find_application_by_exec(const char* name) const;
  update_script* find_script(const char* section_name) const;

  // A fresh run's choice: applications found and not up to date are to be
  // updated, with their components and what those require (one level).
  void mark_updates();

  // Detection of every application: found, folder, up to date; each step
  // goes to the error list.
  void find_app();
  // The selection in the settings file's "ParserState" section (read also
  // from the registry), kept across the engine's reload.
  void save_state();
  bool load_state();

  // The /makeinfo steps: sizes, times and builds from the archives in the
  // download folder; then the description written into the target folder
  // with each archive copied there under a name stamped with its time.
  void refresh_from_disk();
  bool write_description(const char* file_name);

  std::vector<std::unique_ptr<update_component>> components;
  std::vector<std::unique_ptr<update_application>> applications;
  // In the order the reader puts them: each at the head.
  std::vector<std::unique_ptr<update_script>> scripts;

 private:
  bool parse(const std::string& text);
  bool read_components(const std::string& text);
  bool read_applications(const std::string& text);
  void read_scripts(const std::string& text);
  // The first component of an id, through an index of the list.
  update_component* component_by_id(uint32_t id);

  std::unordered_map<uint32_t, update_component*> by_id_;
  size_t indexed_ = 0;
};

// The archive name of a component's file name.
std::string archive_name_of(const std::string& file_name);
// A plain file name: no separators, drive colons or control characters,
// not "." or "..".
bool is_plain_file_name(const std::string& name);
