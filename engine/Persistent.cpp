/*
 * Implements the stream helpers and the custom-property protocol. WriteProperties lets the object
 * declare its properties and writes each one that has data; ReadProperties reads one name at a
 * time and asks the object to declare again, so only the declaration with the matching name reads
 * its bytes. Both rely on DefineProperties declaring the same names each time.
 */
#include "engine/Persistent.h"

#include <algorithm>
#include <cstring>

void TStream::ReadBuffer(void *buffer, int64_t count)
{
    // A short read or write becomes EStreamError; a count of 0 never touches the stream.
    if (count != 0 && Read(buffer, count) != count)
        throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void *buffer, int64_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EStreamError("Stream write error");
}

int64_t TMemoryStream::Read(void *buffer, int64_t count)
{
    // Reading at or past the end returns 0, which ends loops such as LoadFromStream's.
    if (count <= 0 || m_position >= Size())
        return 0;
    const int64_t n = std::min(count, Size() - m_position);
    memcpy(buffer, m_data.data() + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

int64_t TMemoryStream::Write(const void *buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    // Writing past the end grows the buffer, and resize zero-fills any gap before the position.
    const size_t end = static_cast<size_t>(m_position + count);
    if (end > m_data.size())
        m_data.resize(end);
    memcpy(m_data.data() + m_position, buffer, static_cast<size_t>(count));
    m_position += count;
    return count;
}

void TPersistent::AssignTo(TPersistent &dest) const
{
    (void)dest;
    throw std::invalid_argument("Cannot assign");
}

void TPersistent::DefineProperties(TFiler &) {}

// The source decides how to copy; the base AssignTo throws, so Assign fails unless a subclass
// overrides it.
void TPersistent::Assign(const TPersistent &source) { source.AssignTo(*this); }

void TWriter::WriteProperties(TPersistent &object)
{
    object.DefineProperties(*this);
    const uint8_t end = 0;
    m_stream.WriteBuffer(&end, 1);
}

void TWriter::DefineProperty(const std::string &name, TReaderProc, TWriterProc writeData, bool hasData)
{
    if (!hasData || !writeData)
        return;
    // Names over 255 bytes are cut to fit the one-byte length prefix.
    const uint8_t len = static_cast<uint8_t>(std::min<size_t>(name.size(), 255));
    m_stream.WriteBuffer(&len, 1);
    m_stream.WriteBuffer(name.data(), len);
    writeData(*this);
}

void TWriter::WriteValueType(TValueType t)
{
    const uint8_t v = static_cast<uint8_t>(t);
    m_stream.WriteBuffer(&v, 1);
}

void TReader::ReadProperties(TPersistent &object)
{
    for (;;) {
        uint8_t len = 0;
        m_stream.ReadBuffer(&len, 1);
        if (len == 0)
            return;
        m_pending.assign(len, '\0');
        m_stream.ReadBuffer(m_pending.data(), len);
        // Reset for each name so that a declaration matching an earlier name is not taken as
        // handling this one.
        m_handled = false;
        object.DefineProperties(*this);
        if (!m_handled)
            throw EStreamError("Error reading " + m_pending + ": Property does not exist");
    }
}

void TReader::DefineProperty(const std::string &name, TReaderProc readData, TWriterProc, bool)
{
    // Only the first matching declaration reads; later ones with the same name are skipped.
    if (m_handled || name != m_pending || !readData)
        return;
    m_handled = true;
    readData(*this);
}

TValueType TReader::ReadValueType()
{
    uint8_t v = 0;
    m_stream.ReadBuffer(&v, 1);
    return static_cast<TValueType>(v);
}
