// The framework's storage forms of texts and text lists for plug-ins: on a
// stream object with Read and Write, in a file, and the look-ups of text
// lists, over the class library's CString and CStringArray.
#pragma once

#include <cstdint>
#include <vector>

#include <afx.h>
#include <afxcoll.h>

// What the forms read from and write to.
class byte_stream {
 public:
  virtual ~byte_stream() = default;
  // The bytes read (fewer at the end of the stream).
  virtual UINT Read(void* buffer, UINT count) = 0;
  virtual void Write(const void* buffer, UINT count) = 0;
};

// A stream in memory: writes append, reads go on from where the last ended.
class memory_stream : public byte_stream {
 public:
  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;

  std::vector<unsigned char> bytes;
  size_t read_at = 0;
};

// The length as 4 bytes, then for a text that is not empty the text with
// its NUL.
void write_string(byte_stream& stream, const CString& text);
// Reads what write_string wrote; false, with the text emptied, when the
// stream ends before the text does.
bool read_string(byte_stream& stream, CString& text);
// The count as 4 bytes, then each text as write_string writes it.
void write_string_array(byte_stream& stream, const CStringArray& texts);
// Empties the array and appends the texts read; false when the stream ends
// early (the texts read so far stay).
bool read_string_array(byte_stream& stream, CStringArray& texts);
void write_8_bytes(byte_stream& stream, const void* data);
bool read_8_bytes(byte_stream& stream, void* data);

// The length as 4 bytes, then that many bytes (what write_string_to_file
// writes); false, with the text emptied, when the file ends early.
bool read_string_from_file(HANDLE file, CString& text);

// The index of the first text equal to text (case counts), or -1.
INT_PTR find_string(const CStringArray& texts, LPCTSTR text);
// That index, or the index of text appended when it was not there.
INT_PTR add_unique_string(CStringArray& texts, LPCTSTR text);
