#pragma once
// The persistent base and component streams the engine holders build on.
//
// Plain C++ (the engine layer carries no Qt). A persistent object declares
// custom properties through DefineProperties; a TWriter stores each one that
// has data as its name followed by what the object writes, a TReader finds
// the property by name and lets the object read it back.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to count bytes; returns how many were read.
    virtual int64_t Read(void *buffer, int64_t count) = 0;
    // Writes count bytes; returns how many were written.
    virtual int64_t Write(const void *buffer, int64_t count) = 0;
    void ReadBuffer(void *buffer, int64_t count);
    void WriteBuffer(const void *buffer, int64_t count);
};

// A stream over a growable byte buffer.
class TMemoryStream : public TStream {
public:
    int64_t Read(void *buffer, int64_t count) override;
    int64_t Write(const void *buffer, int64_t count) override;
    int64_t Position() const { return m_position; }
    void SetPosition(int64_t p) { m_position = p; }
    int64_t Size() const { return static_cast<int64_t>(m_data.size()); }
    const std::vector<uint8_t> &Data() const { return m_data; }

private:
    std::vector<uint8_t> m_data;
    int64_t m_position = 0;
};

class TReader;
class TWriter;
using TReaderProc = std::function<void(TReader &)>;
using TWriterProc = std::function<void(TWriter &)>;

// Value-type tags of the component stream.
enum class TValueType : uint8_t { vaNull = 0, vaBinary = 10 };

class TFiler {
public:
    explicit TFiler(TStream &stream) : m_stream(stream) {}
    virtual ~TFiler() = default;
    TStream &Stream() { return m_stream; }
    // Declares a custom property; hasData says whether a writer stores it.
    virtual void DefineProperty(const std::string &name, TReaderProc readData, TWriterProc writeData,
                                bool hasData) = 0;

protected:
    TStream &m_stream;
};

class TPersistent {
public:
    virtual ~TPersistent() = default;

protected:
    friend class TReader;
    friend class TWriter;
    virtual void AssignTo(TPersistent &dest) const;
    virtual void DefineProperties(TFiler &filer);

public:
    // Copies from source; throws std::invalid_argument when neither side
    // knows how.
    virtual void Assign(const TPersistent &source);
};

// Writes the custom properties of an object: for each one with data, a
// length-prefixed name and the property's own bytes; a zero byte ends the list.
class TWriter : public TFiler {
public:
    using TFiler::TFiler;
    void WriteProperties(TPersistent &object);
    void DefineProperty(const std::string &name, TReaderProc, TWriterProc writeData, bool hasData) override;
    void WriteValueType(TValueType t);
};

class TReader : public TFiler {
public:
    using TFiler::TFiler;
    // Reads the properties written by TWriter::WriteProperties.
    void ReadProperties(TPersistent &object);
    void DefineProperty(const std::string &name, TReaderProc readData, TWriterProc, bool) override;
    TValueType ReadValueType();

private:
    std::string m_pending;
    bool m_handled = false;
};
