// Files and archives: values through CArchive into memory and disk files,
// loads past the data, the wrong direction, and CMemFile's blocks.
#include <gtest/gtest.h>

#include <afx.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "hb_test.h"

namespace {

// Reads the whole file from its start and leaves the position at the end, so callers must seek
// before they read or write again.
std::vector<BYTE> contents(CMemFile& file) {
  std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  EXPECT_EQ(file.Read(bytes.data(), static_cast<UINT>(bytes.size())), bytes.size());
  return bytes;
}

// The cause of the exception an action throws; -1 when it throws none.
template <class EXCEPTION>
int cause_of(const std::function<void()>& action) {
  // Only the named exception type is caught; another type escapes and fails the test. The
  // exception arrives as a pointer, so its cause is copied out before Delete() releases it.
  try {
    action();
  } catch (EXCEPTION* e) {
    const int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return -1;
}

// Stands apart from cause_of because only the fact of the throw is asked for, not a cause.
bool throws_memory(const std::function<void()>& action) {
  try {
    action();
  } catch (CMemoryException* e) {
    e->Delete();
    return true;
  }
  return false;
}

TEST(Archives, StoreEachSizeLittleEndianAndLoadItBack) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    EXPECT_TRUE(ar.IsStoring());
    EXPECT_FALSE(ar.IsLoading());
    // The plain int -2 takes four bytes in two's complement, FE FF FF FF, so the file holds 1 + 2
    // + 4 + 4 = 11 bytes.
    ar << static_cast<BYTE>(0xA5) << static_cast<WORD>(0x1234) << static_cast<DWORD>(0xDEADBEEF) << -2;
    // Closed before the file is inspected, so that nothing the archive still buffers is absent
    // from the comparison.
    ar.Close();
  }
  EXPECT_EQ(contents(file), (std::vector<BYTE>{0xA5, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0xFE, 0xFF, 0xFF, 0xFF}));
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  EXPECT_TRUE(ar.IsLoading());
  BYTE b = 0;
  WORD w = 0;
  DWORD d = 0;
  int i = 0;
  ar >> b >> w >> d >> i;
  EXPECT_EQ(b, 0xA5);
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(d, 0xDEADBEEFu);
  EXPECT_EQ(i, -2);
}

TEST(Archives, ALoadPastTheDataThrowsEndOfFile) {
  struct load_case {
    const char* what;
    // Each count is one byte short of what the load needs. In the last case the first DWORD takes
    // 4 of the 7 bytes and leaves 3 for the second.
    UINT bytes_there;
    std::function<void(CArchive&)> load;
  } const cases[] = {
      {"byte", 0, [](CArchive& ar) { BYTE v; ar >> v; }},
      {"word", 1, [](CArchive& ar) { WORD v; ar >> v; }},
      {"dword", 3, [](CArchive& ar) { DWORD v; ar >> v; }},
      {"int", 3, [](CArchive& ar) { int v; ar >> v; }},
      {"the second dword", 7, [](CArchive& ar) { DWORD v; ar >> v >> v; }},
  };
  for (const load_case& c : cases) {
    // The array is longer than any length given to the file, so a load that ignored the file's end
    // would read valid memory and show up as a missing exception.
    BYTE data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CMemFile file(data, c.bytes_there);
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(cause_of<CArchiveException>([&] { c.load(ar); }), CArchiveException::endOfFile) << c.what;
  }
}

TEST(Archives, TheWrongDirectionThrows) {
  CMemFile file;
  CArchive storing(&file, CArchive::store);
  // The file is empty, so an endOfFile here would mean that the data was consulted before the
  // direction.
  EXPECT_EQ(cause_of<CArchiveException>([&] { DWORD v; storing >> v; }), CArchiveException::writeOnly);
  CArchive loading(&file, CArchive::load);
  EXPECT_EQ(cause_of<CArchiveException>([&] { loading << static_cast<DWORD>(1); }), CArchiveException::readOnly);
}

TEST(Archives, GoThroughAFileOnDisk) {
  const std::string path = hbtest::make_temp_dir("archive") + "/values.dat";
  {
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    // Declared after the file and therefore destroyed before it, while the file is still open to
    // take the archive's bytes.
    CArchive ar(&file, CArchive::store);
    ar << static_cast<DWORD>(2) << static_cast<DWORD>(1);
  }  // the archive, then the file, close
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
  EXPECT_EQ(file.GetLength(), 8u);
  CArchive ar(&file, CArchive::load);
  DWORD version = 0, flag = 0;
  ar >> version >> flag;
  EXPECT_EQ(version, 2u);
  EXPECT_EQ(flag, 1u);
  // The two DWORDs used up all 8 bytes, so even a single byte more is past the end.
  EXPECT_EQ(cause_of<CArchiveException>([&] { BYTE v; ar >> v; }), CArchiveException::endOfFile);

  CFileException error;
  CFile missing;
  // A failed Open() answers FALSE and puts the cause into the object passed in, so no exception
  // has to be caught.
  EXPECT_FALSE(missing.Open((path + ".none").c_str(), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
}

TEST(MemFiles, AFixedBlockIsTheFileAndDoesNotGrow) {
  BYTE block[4] = {9, 8, 7, 6};
  // No growth step is given, so the file is exactly these four bytes, already filled, and writes
  // land in the caller's array.
  CMemFile file(block, sizeof block);
  EXPECT_EQ(contents(file), (std::vector<BYTE>{9, 8, 7, 6}));
  file.Seek(1, CFile::begin);
  const BYTE two[2] = {1, 2};
  file.Write(two, 2);
  EXPECT_EQ(block[1], 1);
  EXPECT_EQ(block[2], 2);
  file.Seek(0, CFile::end);
  // The position is 4, the end of the block, so even one byte does not fit; the length must stay
  // as it was.
  EXPECT_TRUE(throws_memory([&] { file.Write(two, 1); }));
  EXPECT_EQ(file.GetLength(), 4u);
  // Five back from the end at 4 would be position -1, before the start of the file.
  EXPECT_EQ(cause_of<CFileException>([&] { file.Seek(-5, CFile::end); }), CFileException::badSeek);
}

TEST(MemFiles, GrowOutOfACallersBlockAndHandTheirMemoryOver) {
  BYTE block[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  CMemFile file(block, sizeof block, 16);
  EXPECT_EQ(file.GetLength(), 0u);  // a block that may grow starts empty
  const BYTE bytes[6] = {1, 2, 3, 4, 5, 6};
  file.Write(bytes, 3);
  EXPECT_EQ(block[0], 1);
  // 3 + 3 = 6 bytes no longer fit the block of 4. The fourth byte would have overwritten block[3]
  // had the file stayed there.
  file.Write(bytes + 3, 3);
  EXPECT_EQ(block[3], 0xEE);  // the grown file lives in memory of its own
  // Two past the end at 6 is position 8, so the one byte written next makes the length 9, with
  // bytes 6 and 7 as the gap.
  file.Seek(2, CFile::end);
  file.Write(bytes, 1);  // the gap before it reads as zeros
  EXPECT_EQ(contents(file), (std::vector<BYTE>{1, 2, 3, 4, 5, 6, 0, 0, 1}));
  // Detach() hands the memory to the caller, who must release it with free(), and leaves the file
  // empty.
  BYTE* memory = file.Detach();
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(memory[8], 1);
  std::free(memory);
  EXPECT_EQ(file.GetLength(), 0u);
}

}  // namespace
