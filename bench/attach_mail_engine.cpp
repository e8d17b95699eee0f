// The host's engine library as attachguard's benchmark fakes it: a runtime
// that hands out the benchmark's log service and report service and only
// counts the event containers it is given, without a journal.
#include "attach_mail_engine.h"

namespace {

class counting_runtime final : public engine_runtime {
 public:
  int notify(const GUID&, int, const void*, uint32_t) override { return 0; }
  void* get_plugin(const GUID& plugin_id, const GUID& interface_id) override {
    if (plugin_id == engine_plugin_id && interface_id == IID_harbelt_data2) return services.data;
    if (plugin_id == report_service_id && interface_id == report_service_interface_id) return services.reports;
    return nullptr;
  }
  int32_t query(int, const void*, uint32_t, void*, uint32_t) override { return 0; }
  intptr_t command(int code, void* data) override {
    if (code == runtime_command::add_event && data) ++services.events;
    return 0;
  }
  HINSTANCE text_library() override { return nullptr; }

  bench_engine_services services;
};

counting_runtime& runtime() {
  static counting_runtime the_runtime;
  return the_runtime;
}

}  // namespace

HB_EXPORT engine_runtime* GetRuntime() {
  return &runtime();
}

HB_EXPORT bench_engine_services* bench_services() {
  return &runtime().services;
}
