// CRegSettings: hb_ctrls' own settings under the product's registry key
// (the address chooser's "AddressDlg"/"Mode"). One per process, reached
// through reg_settings(); the application object owns it.
#pragma once

#include <string>

#include <windows.h>

class CRegSettings {
 public:
  CRegSettings();
  ~CRegSettings();
  CRegSettings(const CRegSettings&) = delete;
  CRegSettings& operator=(const CRegSettings&) = delete;

  void SetRoot(HKEY root, const char* sub_path);
  // The value, or the default (written back as REG_DWORD when the read
  // fails and the key could be opened or created).
  int GetInt(const char* section, const char* name, int default_value);
  void SetInt(const char* section, const char* name, int value);

  // "Software\Quellor\Harbelt Firewall\" + sub-path [+ "\" + section].
  std::string KeyOf(const char* section) const;

 private:
  HKEY root_ = HKEY_LOCAL_MACHINE;
  std::string sub_path_;
};

// The process's store; null before the application object is built.
CRegSettings* reg_settings();
