// bench-libs: logview_columns
// Cell texts of hb_log's scalar and unit columns against the plain
// formatting of the same values: 1,000,000 cells of each class with the
// value given in the request, side by side with snprintf of the same values
// in the same format (dates: VarBstrFromDate called directly; sizes, speeds
// and spans: snprintf "%.1f"). Each benchmark times both
// in the same run; "ratio" is the column's time over the baseline's, "limit"
// the most it may be.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "bench_root.h"
#include "logview_engine.h"
#include "columns/field_info.h"
#include "fields/field_factory.h"
#include "module/log_testing.h"

namespace {

// Times each row of the cases table in one benchmark run, picked by its index. A row's generator
// makes the stored bytes of kValues values, then the column's format_value and the row's baseline
// function each format the same bytes kCells times into the same buffer. The two times become the
// counters, with the row's limit beside them. The generators and baselines must agree on the
// stored type, since only raw bytes pass between them.
constexpr int kCells = 1000000;
// Each value is formatted 1,000 times, and the generators below get i from 0 to 999.
constexpr int kValues = 1000;  // distinct values the cells cycle through

using clock_type = std::chrono::steady_clock;

double seconds_of(const std::function<void()>& work) {
  const auto start = clock_type::now();
  work();
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// One scalar class: its token, the stored bytes of value i, and the
// baseline that formats value i into a buffer.
struct scalar_case {
  // Selects the column class through find_field_type_token.
  const char* token;
  std::vector<uint8_t> (*value_of)(int i);
  void (*baseline)(const std::vector<uint8_t>& value, char* text, size_t size);
  // Only reported as a counter; going over it does not fail the run.
  double limit;
};

// Copies the value's memory as it lies, in the machine's byte order, so T must be trivially
// copyable.
template <class T>
std::vector<uint8_t> bytes(const T& value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  return std::vector<uint8_t>(p, p + sizeof value);
}

// The reverse of bytes. memcpy avoids any alignment demand on the vector's data; the vector must
// hold at least sizeof(T) bytes.
template <class T>
T read(const std::vector<uint8_t>& value) {
  T v;
  std::memcpy(&v, value.data(), sizeof v);
  return v;
}

// Covers both signs: i = 0 gives -500000, i = 63 gives -1103 and i = 64 gives 6816.
std::vector<uint8_t> long_value(int i) {
  return bytes<int32_t>(i * 7919 - 500000);
}
// Wraps every 256 values, so i = 256 gives 0 again.
std::vector<uint8_t> byte_value(int i) {
  return bytes<uint8_t>(static_cast<uint8_t>(i));
}
std::vector<uint8_t> char_value(int i) {
  return bytes<char>(static_cast<char>('a' + i % 26));
}
// The largest value, 999 * 61 = 60939, still fits in 16 bits.
std::vector<uint8_t> word_value(int i) {
  return bytes<uint16_t>(static_cast<uint16_t>(i * 61));
}
// The unsigned product wraps at 32 bits and spreads the values over the whole range: i = 1 gives
// 9E3779B9, i = 2 gives 3C6EF372.
std::vector<uint8_t> dword_value(int i) {
  return bytes<uint32_t>(0x9E3779B9u * static_cast<uint32_t>(i));
}
std::vector<uint8_t> integer_value(int i) {
  return bytes<int64_t>(int64_t(i) * 1000003);
}
// Negative below i = 14, zero there, and up to 1231.25.
std::vector<uint8_t> double_value(int i) {
  return bytes<double>(i * 1.25 - 17.5);
}
// The bytes carry no terminating zero; the length is the vector's size.
std::vector<uint8_t> string_value(int i) {
  const std::string text = "C:\\Program Files\\App\\program" + std::to_string(i) + ".exe";
  return std::vector<uint8_t>(text.begin(), text.end());
}
std::vector<uint8_t> binary_value(int i) {
  return bytes<uint64_t>(0x0123456789ABCDEFull + uint64_t(i));
}
std::vector<uint8_t> guid_value(int i) {
  return bytes(GUID{0x11111111u + uint32_t(i),
                    0x2222,
                    0x3333,
                    {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, uint8_t(i)}});
}
// Dates of 1990 to 1992, none of them today.
std::vector<uint8_t> date_value(int i) {
  // Days counted from 30 December 1899, with the time of day as the fraction: i = 1 is 32875.37, 2
  // January 1990 at about 08:52. The last value, 34242.63, falls in September 1993.
  return bytes<double>(32874.0 + i * 1.37);
}

// Sizes from bytes to megabytes; spans from seconds to days.
std::vector<uint8_t> size_value(int i) {
  // Grows with the square of i, from 0 and 977 up to 975,046,977, which stays below the 32-bit
  // limit.
  return bytes<uint32_t>(uint32_t(i) * uint32_t(i) * 977u);
}
std::vector<uint8_t> span_value(int i) {
  // Taken as days, one step is about 20 minutes and the last value is 13.69 days.
  return bytes<double>(i * 0.0137);
}

// Does one division and prints no unit, so 977 bytes gives "1.0".
void size_baseline(const std::vector<uint8_t>& v, char* t, size_t n) {
  std::snprintf(t, n, "%.1f", read<uint32_t>(v) / 1024.0);
}
void span_baseline(const std::vector<uint8_t>& v, char* t, size_t n) {
  std::snprintf(t, n, "%.1f", read<double>(v));
}
void signed_baseline(const std::vector<uint8_t>& v, char* t, size_t n) {
  std::snprintf(t, n, "%d", read<int32_t>(v));
}
void byte_baseline(const std::vector<uint8_t>& v, char* t, size_t n) {
  std::snprintf(t, n, "%d", v[0]);
}
void char_baseline(const std::vector<uint8_t>& v, char* t, size_t n) {
  std::snprintf(t, n, "%c", v[0]);
}
void word_baseline(const std::vector<uint8_t>& v, char* t, size_t n) {
  std::snprintf(t, n, "%d", read<uint16_t>(v));
}
void dword_baseline(const std::vector<uint8_t>& v, char* t, size_t n) {
  std::snprintf(t, n, "%X", read<uint32_t>(v));
}
void integer_baseline(const std::vector<uint8_t>& v, char* t, size_t n) {
  std::snprintf(t, n, "%lld", static_cast<long long>(read<int64_t>(v)));
}
void double_baseline(const std::vector<uint8_t>& v, char* t, size_t n) {
  std::snprintf(t, n, "%f", read<double>(v));
}
// The precision bounds the read, as the stored bytes have no terminator.
void string_baseline(const std::vector<uint8_t>& v, char* t, size_t n) {
  std::snprintf(t, n, "%.*s", static_cast<int>(v.size()), reinterpret_cast<const char*>(v.data()));
}
// Prints the bytes in stored order, so the value must have at least eight.
void binary_baseline(const std::vector<uint8_t>& v, char* t, size_t n) {
  std::snprintf(t, n, "%02X%02X%02X%02X%02X%02X%02X%02X", v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                v[7]);
}
// Reading the structure back prints Data1 to Data3 as numbers, not as stored bytes. For i = 1 the
// text is {11111112-2222-3333-4444-555555555501}.
void guid_baseline(const std::vector<uint8_t>& v, char* t, size_t n) {
  const GUID g = read<GUID>(v);
  std::snprintf(t, n, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}
// Measures the conversion and its string allocation. Only one character is copied out, so that the
// result is used without timing a full copy. SysFreeString accepts null, which covers a failed
// conversion.
void date_baseline(const std::vector<uint8_t>& v, char* t, size_t n) {
  BSTR text = nullptr;
  if (SUCCEEDED(VarBstrFromDate(read<double>(v), LOCALE_USER_DEFAULT, 0, &text)) && text) {
    t[0] = static_cast<char>(text[0]);
    t[n - 1] = 0;
  }
  SysFreeString(text);
}

// The position in this table is the benchmark's argument, and main takes the range from its size,
// so a new row needs no other change.
const scalar_case cases[] = {
    {"TEXT_KEY", long_value, signed_baseline, 2.0},
    {"TEXT_LONG", long_value, signed_baseline, 2.0},
    {"TEXT_BYTE", byte_value, byte_baseline, 2.0},
    {"TEXT_CHAR", char_value, char_baseline, 2.0},
    {"TEXT_WORD", word_value, word_baseline, 2.0},
    {"TEXT_SHORT", word_value, word_baseline, 2.0},
    {"TEXT_DWORD", dword_value, dword_baseline, 2.0},
    {"TEXT_INTEGER", integer_value, integer_baseline, 2.0},
    {"TEXT_DOUBLE", double_value, double_baseline, 2.0},
    {"TEXT_STRING", string_value, string_baseline, 2.0},
    {"TEXT_BINARY", binary_value, binary_baseline, 2.0},
    {"TEXT_GUID", guid_value, guid_baseline, 3.0},
    {"TEXT_DATETIME", date_value, date_baseline, 1.5},
    {"TEXT_DATASIZE", size_value, size_baseline, 3.0},
    {"TEXT_DATASPEED", size_value, size_baseline, 3.0},
    {"TEXT_TIMESPAN", span_value, span_baseline, 3.0},
};

void BM_ScalarCells(benchmark::State& state) {
  const scalar_case& c = cases[state.range(0)];
  state.SetLabel(c.token);
  field_description description;
  description.label = "fld_3_7";
  description.field_id = 3;
  description.type_code = 7;
  field_info column;
  column.bind_column(0, &description, nullptr);
  // The class comes from the case's token; the column's description stays the same for all cases.
  auto field = find_field_type_token(c.token)->create();
  field->set_owner(&column);
  field->load_options();
  std::vector<std::vector<uint8_t>> values;
  // Values are made before the clock runs, so both loops only format.
  for (int i = 0; i < kValues; ++i) values.push_back(c.value_of(i));
  char text[4096];
  field_value_request request;
  request.text = text;
  request.text_size = sizeof text;
  long failed = 0;
  double field_seconds = 0, baseline_seconds = 0;
  for (auto _ : state) {
    field_seconds = seconds_of([&] {
      for (int i = 0; i < kCells; ++i) {
        std::vector<uint8_t>& value = values[i % kValues];
        // format_value gets the request by pointer, so value, length and mode are set again for
        // each cell and nothing changed by one call carries into the next.
        request.value = value.data();
        request.value_length = static_cast<uint32_t>(value.size());
        request.mode = value_mode::display | value_mode::value_supplied;
        if (!field->format_value(&request)) ++failed;
        benchmark::DoNotOptimize(text);
      }
    });
    // Same values, order and buffer as the column's loop, so only the formatting differs.
    baseline_seconds = seconds_of([&] {
      for (int i = 0; i < kCells; ++i) {
        c.baseline(values[i % kValues], text, sizeof text);
        benchmark::DoNotOptimize(text);
      }
    });
    state.SetIterationTime(field_seconds);
  }
  // A refused cell could return early and make the ratio look better than it is, so one is enough
  // to void the result.
  if (failed) state.SkipWithError("a cell was refused");
  state.counters["ns_per_cell"] = field_seconds * 1e9 / kCells;
  state.counters["baseline_ns"] = baseline_seconds * 1e9 / kCells;
  state.counters["ratio"] = field_seconds / baseline_seconds;
  state.counters["limit"] = c.limit;
}

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  const std::string folder = logbench::module_folder(root, "logview_fields");
  // DenseRange includes its upper end, hence the - 1: 16 cases run as 0 to 15.
  BENCHMARK(BM_ScalarCells)
      ->DenseRange(0, static_cast<int>(std::size(cases)) - 1)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
