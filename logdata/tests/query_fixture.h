// Record sets over a table holding a column of every type, through the
// real driver manager and driver.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "interfaces/harbelt_log.h"

namespace enginetest {

struct release_record_set {
  void operator()(harbelt_log2* q) const {
    if (q) q->Release();
  }
};
using record_set = std::unique_ptr<harbelt_log2, release_record_set>;

// Field ids of table "logs": the id is also the type code.
namespace fid {
constexpr uint32_t record_size = 0, key = 1, byte = 2, chr = 3, word = 4, shrt = 5, dword = 6, lng = 7, ip = 8,
                   text = 9, binary = 10, date = 11, guid = 12;
}

class QueryTest : public Engine {
 protected:
  void SetUp() override;
  record_set open_set(const char* sql = "select * from logs", uint32_t flags = 0);
  // Adds a record with the dword field set; its bookmark.
  uint32_t add_dword(harbelt_log2* q, uint32_t value);
  uint32_t dword_of(harbelt_log2* q);
};

}  // namespace enginetest
