// Streams over global memory, and the release of storage mediums.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

namespace {

// Seek takes its distance as a LARGE_INTEGER by value; this wraps a plain number, negative ones
// included.
LARGE_INTEGER offset(LONGLONG v) {
  LARGE_INTEGER li;
  li.QuadPart = v;
  return li;
}

std::string block_text(HGLOBAL block) {
  auto* bytes = static_cast<const char*>(GlobalLock(block));
  // The length comes from GlobalSize and not from a terminator, so zero bytes inside the block are
  // kept. It is the block's whole size, so comparisons also check that the block is no larger than
  // the stream.
  std::string text(bytes ? bytes : "", GlobalSize(block));
  GlobalUnlock(block);
  return text;
}

TEST(HGlobalStream, WriteSeekReadGrowAndTheBlockBehind) {
  IStream* stream = nullptr;
  // A null block makes the stream allocate its own, and TRUE has it freed with the last reference.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ULONG done = 0;
  ASSERT_EQ(stream->Write("hello", 5, &done), S_OK);
  EXPECT_EQ(done, 5u);

  struct seek_case {
    LONGLONG move;
    DWORD origin;
    HRESULT result;
    ULONGLONG position;
  };
  // The rows depend on their order, since each starts where the last one ended. From 5 after the
  // write: 1, then 1+2=3, then 5-1=4. Next, 4-5 would be negative and 7 is no origin, so both are
  // refused and the position stays 4. Going to 8, past the end, is allowed.
  const seek_case seeks[] = {
      {1, STREAM_SEEK_SET, S_OK, 1},  {2, STREAM_SEEK_CUR, S_OK, 3},      {-1, STREAM_SEEK_END, S_OK, 4},
      {-5, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION, 4},                   {0, 7, STG_E_INVALIDFUNCTION, 4},
      {8, STREAM_SEEK_SET, S_OK, 8},
  };
  for (const auto& c : seeks) {
    ULARGE_INTEGER at{};
    EXPECT_EQ(stream->Seek(offset(c.move), c.origin, &at), c.result) << c.move;
    // A move by zero reads the position back separately, because a refused Seek need not have
    // filled in its output.
    stream->Seek(offset(0), STREAM_SEEK_CUR, &at);
    EXPECT_EQ(at.QuadPart, c.position) << c.move;
  }

  // A write past the end grows the stream; the gap is zeros.
  ASSERT_EQ(stream->Write("!", 1, nullptr), S_OK);
  HGLOBAL block = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
  // Five letters, three zeros for positions 5 to 7 and the "!" at 8 make 9 bytes. The length is
  // given because the literal would otherwise stop at its first zero.
  EXPECT_EQ(block_text(block), std::string("hello\0\0\0!", 9));

  char buffer[16] = {};
  stream->Seek(offset(3), STREAM_SEEK_SET, nullptr);
  ASSERT_EQ(stream->Read(buffer, sizeof buffer, &done), S_OK);
  EXPECT_EQ(done, 6u);  // a read stops at the end
  EXPECT_EQ(std::string(buffer, 2), "lo");
  // Reading at the end still succeeds, so a caller must look at the count to know that nothing is
  // left.
  EXPECT_EQ(stream->Read(buffer, 4, &done), S_OK);
  EXPECT_EQ(done, 0u);

  ULARGE_INTEGER size{};
  size.QuadPart = 4;
  ASSERT_EQ(stream->SetSize(size), S_OK);
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.type, DWORD(STGTY_STREAM));
  EXPECT_EQ(stat.cbSize.QuadPart, 4u);
  EXPECT_EQ(stat.pwcsName, nullptr);
  // The handle is asked for again because a change of size may put another block behind the
  // stream.
  ASSERT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
  EXPECT_EQ(block_text(block), "hell");

  // A clone shares the bytes and keeps its own position.
  IStream* clone = nullptr;
  stream->Seek(offset(1), STREAM_SEEK_SET, nullptr);
  ASSERT_EQ(stream->Clone(&clone), S_OK);
  stream->Seek(offset(0), STREAM_SEEK_SET, nullptr);
  stream->Write("J", 1, nullptr);
  ASSERT_EQ(clone->Read(buffer, 3, &done), S_OK);
  // The clone was made at position 1 and stays there although the original has since moved to 0
  // and written, so it reads "ell" and not "Jel".
  EXPECT_EQ(std::string(buffer, done), "ell");
  clone->Seek(offset(0), STREAM_SEEK_SET, nullptr);
  clone->Read(buffer, 1, &done);
  EXPECT_EQ(buffer[0], 'J');
  stream->Release();
  clone->Release();
}

TEST(HGlobalStream, DeleteOnReleaseDecidesWhoFreesTheBlock) {
  for (BOOL delete_on_release : {FALSE, TRUE}) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(block), "abc", 3);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, delete_on_release, &stream), S_OK);
    char got[4] = {};
    ULONG done = 0;
    ASSERT_EQ(stream->Read(got, 3, &done), S_OK);  // the block's bytes are the stream
    EXPECT_EQ(std::string(got, done), "abc");
    IStream* clone = nullptr;
    stream->Clone(&clone);
    stream->Release();
    EXPECT_EQ(GlobalSize(block), 3u) << "a clone keeps the block";
    clone->Release();
    if (delete_on_release) {
      // The handle is no longer valid once the block is freed, and GlobalSize answers 0 for it.
      EXPECT_EQ(GlobalSize(block), 0u);
    } else {
      EXPECT_EQ(GlobalSize(block), 3u);
      // With FALSE the block outlives both streams and the caller has to free it; GlobalFree
      // returns null on success.
      EXPECT_EQ(GlobalFree(block), nullptr);
    }
  }
}

TEST(HGlobalStream, GetHGlobalFromStreamKnowsOnlyItsOwnStreams) {
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  HGLOBAL block = nullptr;
  EXPECT_EQ(GetHGlobalFromStream(stream, nullptr), E_INVALIDARG);
  EXPECT_EQ(GetHGlobalFromStream(nullptr, &block), E_INVALIDARG);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(stream->Read(nullptr, 1, nullptr), STG_E_INVALIDPOINTER);
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, nullptr), E_INVALIDARG);
  stream->Release();
}

// Counts the releases asked of a medium's owner or stream.
struct counted : IUnknown {
  ULONG refs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Only counts and deletes nothing, so the tests can keep owners on the stack and read refs
  // afterwards.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

TEST(StgMedium, ReleaseFreesTheMemoryOrLeavesItToItsOwner) {
  for (bool with_owner : {false, true}) {
    counted owner;
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 8);
    medium.pUnkForRelease = with_owner ? &owner : nullptr;
    // Kept aside so the block can still be examined after the medium has been reset.
    HGLOBAL block = medium.hGlobal;
    ReleaseStgMedium(&medium);
    EXPECT_EQ(medium.tymed, DWORD(TYMED_NULL));
    // With an owner the release goes to the owner (its count falls from 1 to 0) and the 8 bytes
    // stay, so the test frees them itself.
    EXPECT_EQ(GlobalSize(block), with_owner ? 8u : 0u);
    EXPECT_EQ(owner.refs, with_owner ? 0u : 1u);
    if (with_owner) GlobalFree(block);
  }

  // A stream is released in every case, and its owner too.
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  // A second reference keeps the stream alive past ReleaseStgMedium. That call takes one, so the
  // final Release returns 0.
  stream->AddRef();
  counted owner;
  STGMEDIUM medium{};
  medium.tymed = TYMED_ISTREAM;
  medium.pstm = stream;
  medium.pUnkForRelease = &owner;
  ReleaseStgMedium(&medium);
  EXPECT_EQ(owner.refs, 0u);
  EXPECT_EQ(stream->Release(), 0u);
  // A null medium must be accepted without a crash; there is no result to check.
  ReleaseStgMedium(nullptr);
}

}  // namespace
