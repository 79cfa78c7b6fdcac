#pragma once
// TLPStr: an owned NUL-terminated 8-bit string, the holder behind every
// lpsz... property of the engine components (the libraries take plain C
// strings). A holder is either growable (each SetText allocates exactly what
// the text needs) or fixed (a preset capacity that truncates and survives
// Clear).
#include "engine/Persistent.h"

#include <cstdint>

class TLPStr : public TPersistent {
public:
    explicit TLPStr(uint16_t ASize = 0);
    ~TLPStr() override;
    TLPStr(const TLPStr &) = delete;
    TLPStr &operator=(const TLPStr &) = delete;

    // Fixed: empties the buffer and keeps it; growable: releases it (GetText then null).
    virtual void Clear();
    // Copies the text into P (allocating when P is null; the caller owns the
    // result and releases it with StrDispose). A null text gives "".
    virtual char *CopyTo(char *&P);
    // Reads the whole stream as the text; a stream that fills the work buffer
    // (the capacity when fixed, else 32768 bytes) raises EStreamError "Line too long".
    virtual void LoadFromStream(TStream &Stream);
    // Writes the characters without the terminator; nothing for a null text.
    virtual void SaveToStream(TStream &Stream);
    // Clear, then copy P (null leaves the value null, or empty when fixed).
    virtual void SetText(const char *P);

    const char *GetText() const { return m_text; }
    // 0: no longer fixed (the buffer stays until the next Clear). Otherwise the
    // capacity becomes ASize (text truncated to ASize - 1) and the holder fixed.
    void SetSize(uint16_t ASize);

    uint16_t Size() const { return m_size; }
    bool Fixed() const { return m_fixed; }

    static void StrDispose(char *P) { delete[] P; }

protected:
    // One custom property, "PChar": value-type byte 10, int32 length (text
    // length + 1), the bytes with the terminator; stored only for a non-empty text.
    void DefineProperties(TFiler &Filer) override;

private:
    void ReadData(TReader &Reader);
    void WriteData(TWriter &Writer);

    char *m_text = nullptr;
    uint16_t m_size = 0;
    bool m_fixed = false;
};
