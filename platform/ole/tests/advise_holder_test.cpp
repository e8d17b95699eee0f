// The advise holder: connections, their enumeration and the notices sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

namespace {

// Records the notices it gets and its reference count.
struct recording_sink : IAdviseSink {
  std::vector<std::string>* log;
  std::string name;
  // Starts at 1 for the test's own hold, so anything above that is a reference held by the holder,
  // an enumerator or a caller.
  ULONG refs = 1;
  IOleAdviseHolder* unadvise_from = nullptr;  // unadvises itself on close when set
  DWORD connection = 0;

  recording_sink(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IAdviseSink ? this : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    ++refs;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Nothing is deleted at zero, because the sinks live on the test's stack; the count is only
  // there to be checked.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  void STDMETHODCALLTYPE OnDataChange(FORMATETC*, STGMEDIUM*) override { log->push_back(name + " data"); }
  void STDMETHODCALLTYPE OnViewChange(DWORD, LONG) override { log->push_back(name + " view"); }
  void STDMETHODCALLTYPE OnRename(IMoniker*) override { log->push_back(name + " rename"); }
  void STDMETHODCALLTYPE OnSave() override { log->push_back(name + " save"); }
  void STDMETHODCALLTYPE OnClose() override {
    log->push_back(name + " close");
    // Calls back into the holder in the middle of a notice, which would deadlock if the holder
    // kept its mutex while telling the sinks.
    if (unadvise_from) unadvise_from->Unadvise(connection);
  }
};

TEST(AdviseHolder, SinksAreToldInOrderUntilTheyUnadvise) {
  std::vector<std::string> log;
  recording_sink a(&log, "a"), b(&log, "b");
  IOleAdviseHolder* holder = nullptr;
  ASSERT_EQ(CreateOleAdviseHolder(&holder), S_OK);

  DWORD ca = 0, cb = 0;
  ASSERT_EQ(holder->Advise(&a, &ca), S_OK);
  ASSERT_EQ(holder->Advise(&b, &cb), S_OK);
  // Connection numbers start at 1, which leaves 0 to mean no connection.
  EXPECT_NE(ca, 0u);
  EXPECT_NE(ca, cb);
  EXPECT_EQ(a.refs, 2u);

  EXPECT_EQ(holder->SendOnSave(), S_OK);
  EXPECT_EQ(holder->SendOnRename(nullptr), S_OK);
  // b leaves while it is being told of the close.
  b.unadvise_from = holder;
  b.connection = cb;
  EXPECT_EQ(holder->SendOnClose(), S_OK);
  // Both the map's reference and the one taken for the round of notices are gone, leaving the
  // test's own.
  EXPECT_EQ(b.refs, 1u);
  EXPECT_EQ(holder->SendOnSave(), S_OK);
  // The last save reaches only a, since b's connection ended during the close.
  EXPECT_EQ(log, (std::vector<std::string>{"a save", "b save", "a rename", "b rename", "a close", "b close",
                                           "a save"}));

  EXPECT_EQ(holder->Unadvise(cb), OLE_E_NOCONNECTION);
  EXPECT_EQ(holder->Unadvise(ca), S_OK);
  EXPECT_EQ(a.refs, 1u);
  EXPECT_EQ(holder->Advise(nullptr, &ca), E_INVALIDARG);
  EXPECT_EQ(holder->Release(), 0u);
}

TEST(AdviseHolder, EnumAdviseListsEachConnectionWithItsSink) {
  std::vector<std::string> log;
  recording_sink a(&log, "a"), b(&log, "b");
  IOleAdviseHolder* holder = nullptr;
  ASSERT_EQ(CreateOleAdviseHolder(&holder), S_OK);
  DWORD ca = 0, cb = 0;
  holder->Advise(&a, &ca);
  holder->Advise(&b, &cb);

  IEnumSTATDATA* list = nullptr;
  ASSERT_EQ(holder->EnumAdvise(&list), S_OK);
  STATDATA got[3] = {};
  ULONG fetched = 0;
  // Three are asked for and two exist, so the answer is S_FALSE with the count in fetched.
  EXPECT_EQ(list->Next(3, got, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(got[0].pAdvSink, &a);
  EXPECT_EQ(got[0].dwConnection, ca);
  EXPECT_EQ(got[1].pAdvSink, &b);
  EXPECT_EQ(got[1].dwConnection, cb);
  // Next hands out a reference with each sink, which the caller must release.
  got[0].pAdvSink->Release();
  got[1].pAdvSink->Release();

  // A clone keeps the position; Reset and Skip move it.
  IEnumSTATDATA* clone = nullptr;
  EXPECT_EQ(list->Reset(), S_OK);
  EXPECT_EQ(list->Skip(1), S_OK);
  ASSERT_EQ(list->Clone(&clone), S_OK);
  // The clone starts at b, the position after Skip(1). A null count is accepted because only one
  // element is asked for.
  EXPECT_EQ(clone->Next(1, got, nullptr), S_OK);
  EXPECT_EQ(got[0].dwConnection, cb);
  got[0].pAdvSink->Release();
  // The clone is already at the end, so nothing is left to skip.
  EXPECT_EQ(clone->Skip(1), S_FALSE);
  clone->Release();
  // The clone and the original share one list, so its sink references are dropped only with this
  // second release. That brings a back to 2: the test's and the holder's.
  list->Release();

  // The holder's own references go with it.
  EXPECT_EQ(a.refs, 2u);
  holder->Release();
  EXPECT_EQ(a.refs, 1u);
  EXPECT_EQ(b.refs, 1u);
}

}  // namespace
