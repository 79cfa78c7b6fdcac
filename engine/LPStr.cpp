/*
 * Implements the TLPStr holder around one heap buffer whose capacity m_size and flag m_fixed
 * decide whether new text is truncated into the buffer or gets a fresh allocation. LoadFromStream
 * and ReadData both end in SetText, so they follow the same rules. DefineProperties registers
 * ReadData and WriteData under the single property "PChar".
 */
#include "engine/LPStr.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {
// Work buffer size for a growable holder in LoadFromStream; a stream delivering this many bytes or
// more is refused.
constexpr size_t kGrowableStreamBuffer = 32768;
}

// Size 0 leaves the holder growable with no buffer until the first SetText.
TLPStr::TLPStr(uint16_t ASize) : m_fixed(ASize > 0)
{
    if (ASize > 0)
        SetSize(ASize);
}

TLPStr::~TLPStr() { delete[] m_text; }

void TLPStr::Clear()
{
    if (m_fixed) {
        if (m_text)
            m_text[0] = '\0';
        return;
    }
    delete[] m_text;
    m_text = nullptr;
}

void TLPStr::SetText(const char *P)
{
    // P may point into our own buffer, which Clear is about to empty or free.
    std::string own;
    if (P && m_text && P >= m_text && P < m_text + m_size) {
        own = P;
        P = own.c_str();
    }
    Clear();
    if (!P)
        return;
    const size_t len = strlen(P);
    if (m_text) {
        // Fixed buffer: at most m_size - 1 bytes are kept, so size 8 with "abcdefghij" keeps
        // "abcdefg"; the guard keeps a zero size from wrapping.
        const size_t n = std::min<size_t>(len, m_size ? m_size - 1u : 0u);
        memcpy(m_text, P, n);
        m_text[n] = '\0';
        return;
    }
    m_text = new char[len + 1];
    memcpy(m_text, P, len + 1);
    // Texts of 64 KiB and more keep their full length; the 16-bit size saturates.
    m_size = static_cast<uint16_t>(std::min<size_t>(len + 1, 0xffff));
}

void TLPStr::SetSize(uint16_t ASize)
{
    // Zero only drops the fixed flag; the buffer and its text stay until Clear frees them.
    if (ASize == 0) {
        m_fixed = false;
        return;
    }
    // Same capacity with a buffer already present: only the flag changes, nothing is reallocated.
    if (ASize == m_size && m_text) {
        m_fixed = true;
        return;
    }
    char *buffer = new (std::nothrow) char[ASize];
    // On allocation failure the holder keeps its old buffer, size and flag.
    if (!buffer)
        return;
    buffer[0] = '\0';
    m_fixed = true;
    if (m_text) {
        const size_t n = std::min<size_t>(strlen(m_text), ASize - 1u);
        memcpy(buffer, m_text, n);
        buffer[n] = '\0';
    }
    delete[] m_text;
    m_text = buffer;
    m_size = ASize;
}

char *TLPStr::CopyTo(char *&P)
{
    if (!m_text) {
        // A null text still gives the caller an empty string it owns, in a 2-byte allocation.
        if (!P)
            P = new char[2];
        P[0] = '\0';
        return P;
    }
    if (!P) {
        const size_t len = strlen(m_text);
        P = new char[len + 1];
        memcpy(P, m_text, len + 1);
    } else {
        // The caller's buffer must hold strlen(GetText()) + 1 bytes.
        strcpy(P, m_text);
    }
    return P;
}

void TLPStr::LoadFromStream(TStream &Stream)
{
    const size_t capacity = m_fixed ? m_size : kGrowableStreamBuffer;
    std::vector<char> buffer(capacity + 1);
    int64_t got = 0;
    // A stream may deliver its bytes in pieces: read until it is dry or the buffer is full.
    while (static_cast<size_t>(got) < capacity) {
        const int64_t n = Stream.Read(buffer.data() + got, static_cast<int64_t>(capacity) - got);
        if (n <= 0)
            break;
        got += n;
    }
    // A full buffer means the text may go on, so it is refused: a fixed holder of size 8 accepts
    // at most 7 bytes.
    if (static_cast<size_t>(got) >= capacity)
        throw EStreamError("Line too long");
    buffer[static_cast<size_t>(got)] = '\0';
    SetText(buffer.data());
}

void TLPStr::SaveToStream(TStream &Stream)
{
    if (m_text)
        Stream.WriteBuffer(m_text, static_cast<int64_t>(strlen(m_text)));
}

void TLPStr::DefineProperties(TFiler &Filer)
{
    Filer.DefineProperty(
        "PChar", [this](TReader &r) { ReadData(r); }, [this](TWriter &w) { WriteData(w); },
        m_text && m_text[0] != '\0');
}

void TLPStr::ReadData(TReader &Reader)
{
    Clear();
    // The value-type byte is read but not checked.
    Reader.ReadValueType();
    int32_t length = 0;
    Reader.Stream().ReadBuffer(&length, 4);
    // A zero or negative length leaves the holder cleared: null when growable, empty when fixed.
    if (length <= 0)
        return;
    // Grow with the data actually present, so a damaged length cannot make us
    // allocate gigabytes.
    std::vector<char> bytes;
    char chunk[65536];
    int64_t left = length;
    while (left > 0) {
        const int64_t n = std::min<int64_t>(left, sizeof chunk);
        Reader.Stream().ReadBuffer(chunk, n);
        bytes.insert(bytes.end(), chunk, chunk + n);
        left -= n;
    }
    // The stored bytes already carry a terminator; this extra one keeps the text terminated even
    // if they do not.
    bytes.push_back('\0');
    SetText(bytes.data());
}

void TLPStr::WriteData(TWriter &Writer)
{
    Writer.WriteValueType(TValueType::vaBinary);
    // m_text is non-null here because DefineProperties stores the property only for a non-empty
    // text.
    const int32_t length = static_cast<int32_t>(strlen(m_text) + 1);
    Writer.Stream().WriteBuffer(&length, 4);
    Writer.Stream().WriteBuffer(m_text, length);
}
