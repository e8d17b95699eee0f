// harbelt_make_defaults: turns the product's default configuration from the
// plug-ins' settings-file forms into the host's configuration file, through
// the plug-ins' own settings code, so that both forms say the same.
//
//   harbelt_make_defaults SETTINGS.ini OUT.dat
#include <cstdio>
#include <string>

#include "ads_settings.h"
#include "host_config.h"
#include "rule_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: harbelt_make_defaults SETTINGS.ini OUT.dat\n");
    return 2;
  }
  const char* settings_file = argv[1];
  if (std::FILE* f = std::fopen(settings_file, "rb")) {
    std::fclose(f);
  } else {
    std::fprintf(stderr, "harbelt_make_defaults: cannot read %s\n", settings_file);
    return 1;
  }
  rule_storage_base attachments;
  ads_settings ads;
  ads_settings_storage ads_storage(ads);
  auto* configuration = new config_storage;
  const bool done = attachments.load_ini(settings_file) && load_ads_ini(ads, settings_file) == 1 &&
                    attachments.store(configuration, nullptr) && ads_storage.store(configuration, nullptr) &&
                    configuration->save(argv[2]);
  configuration->release();
  if (!done) {
    std::fprintf(stderr, "harbelt_make_defaults: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
