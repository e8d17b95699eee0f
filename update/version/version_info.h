// The version resource of a program file and its standard string values:
// the engine traces its own version with it, and install scripts read
// files' versions through it.
#pragma once

#include <string>
#include <vector>

class VersionInfo {
 public:
  // The running program.
  VersionInfo();
  explicit VersionInfo(const char* path);
  virtual ~VersionInfo() = default;

  // Forgets the previous file; reads the version resource whole when the
  // file has one.
  void load(const char* path);
  // The named value of the first translation; empty when absent, "?" when
  // the file has no version resource.
  std::string value(const char* name) const;

  // Without a version resource these answer the file's display name.
  std::string ProductName() const { return value_or_name("ProductName"); }
  std::string Comments() const { return value_or_name("Comments"); }
  std::string InternalName() const { return value_or_name("InternalName"); }
  std::string FileDescription() const;
  std::string ProductVersion() const { return value("ProductVersion"); }
  std::string CompanyName() const { return value("CompanyName"); }
  std::string LegalCopyright() const { return value("LegalCopyright"); }
  std::string FileVersion() const { return value("FileVersion"); }
  std::string LegalTrademarks() const { return value("LegalTrademarks"); }
  std::string PrivateBuild() const { return value("PrivateBuild"); }
  std::string SpecialBuild() const { return value("SpecialBuild"); }

  const std::string& display_name() const { return display_name_; }

 private:
  std::string value_or_name(const char* name) const;

  std::vector<unsigned char> block_;
  std::string language_key_;
  std::string display_name_;
};
