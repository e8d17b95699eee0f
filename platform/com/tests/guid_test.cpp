// GUIDs and apartments: published identifiers, text forms, new GUIDs, ProgIDs.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace {

const GUID kSample = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

TEST(Guid, PublishedInterfaceIdentifiers) {
  OLECHAR text[39];
  ASSERT_EQ(StringFromGUID2(IID_IUnknown, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{00000000-0000-0000-C000-000000000046}");
  StringFromGUID2(IID_IClassFactory, text, 39);
  EXPECT_EQ(std::u16string(text), u"{00000001-0000-0000-C000-000000000046}");
  StringFromGUID2(IID_IClassFactory2, text, 39);
  EXPECT_EQ(std::u16string(text), u"{B196B28F-BAB4-101A-B69C-00AA00341D07}");
  StringFromGUID2(IID_IDispatch, text, 39);
  EXPECT_EQ(std::u16string(text), u"{00020400-0000-0000-C000-000000000046}");
}

TEST(Guid, TextRoundTripAndRejects) {
  OLECHAR text[39];
  EXPECT_EQ(StringFromGUID2(kSample, text, 38), 0);  // no room for the NUL
  LPOLESTR alloc = nullptr;
  ASSERT_EQ(StringFromCLSID(kSample, &alloc), S_OK);
  EXPECT_EQ(std::u16string(alloc), u"{12345678-9ABC-DEF0-0123-456789ABCDEF}");
  CoTaskMemFree(alloc);

  struct row {
    const char16_t* text;
    HRESULT hr;
  } rows[] = {
      {u"{12345678-9ABC-DEF0-0123-456789ABCDEF}", S_OK},
      {u"{12345678-9abc-def0-0123-456789abcdef}", S_OK},
      {u"12345678-9ABC-DEF0-0123-456789ABCDEF", CO_E_CLASSSTRING},
      {u"{12345678-9ABC-DEF0-0123-456789ABCDEF", CO_E_CLASSSTRING},
      {u"{12345678-9ABC-DEF0-0123-456789ABCDEF}x", CO_E_CLASSSTRING},
      {u"{1234567G-9ABC-DEF0-0123-456789ABCDEF}", CO_E_CLASSSTRING},
      {u"{12345678_9ABC-DEF0-0123-456789ABCDEF}", CO_E_CLASSSTRING},
  };
  for (const row& r : rows) {
    CLSID id{};
    EXPECT_EQ(CLSIDFromString(r.text, &id), r.hr);
    if (r.hr == S_OK) {
      EXPECT_TRUE(IsEqualCLSID(id, kSample));
    }
  }
}

TEST(Guid, NewGuidsDifferAndAreVersionFour) {
  GUID a{}, b{};
  ASSERT_EQ(CoCreateGuid(&a), S_OK);
  ASSERT_EQ(CoCreateGuid(&b), S_OK);
  EXPECT_FALSE(IsEqualGUID(a, b));
  EXPECT_EQ(a.Data3 >> 12, 4);
  EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
}

TEST(Guid, ProgIdThroughClassesRoot) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "Harbelt.Query\\CLSID", &k), ERROR_SUCCESS);
  const char text[] = "{12345678-9ABC-DEF0-0123-456789ABCDEF}";
  ASSERT_EQ(RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
  RegCloseKey(k);
  CLSID id{};
  ASSERT_EQ(CLSIDFromProgID(u"harbelt.query", &id), S_OK);
  EXPECT_TRUE(IsEqualCLSID(id, kSample));
  EXPECT_EQ(CLSIDFromProgID(u"Harbelt.Nothing", &id), CO_E_CLASSSTRING);
  EXPECT_TRUE(IsEqualCLSID(id, CLSID_NULL));
  // The text form also takes a ProgID.
  ASSERT_EQ(CLSIDFromString(u"Harbelt.Query", &id), S_OK);
  EXPECT_TRUE(IsEqualCLSID(id, kSample));
}

TEST(Apartment, CountsAndThreadingModel) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
  OleUninitialize();
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);  // fully uninitialised: free to choose
  CoUninitialize();
}

}  // namespace
