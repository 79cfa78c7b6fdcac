/*
 * Implements a small variant model on QVariant. Null is a std::nullptr_t value, empty is an
 * invalid QVariant, and VarType maps the metatype to a kind code. VariantImage and
 * VariantFromImage convert between a variant and a 16-byte image: the kind as a uint16 at offset 0
 * and the payload from offset 8, with every other byte zero.
 */
#include "support/Variant.h"

#include <bit>
#include <cmath>
#include <cstring>

// The value is scaled by 10000 and rounded to the nearest whole number, halves away from zero, so
// 2.5 becomes 25000.
Currency Currency::FromDouble(double d)
{
    return Currency{static_cast<qint64>(std::llround(d * 10000.0))};
}

QVariant VarNull()
{
    return QVariant::fromValue(nullptr);
}

bool VarIsNull(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<std::nullptr_t>();
}

bool VarIsEmpty(const QVariant &v)
{
    return !v.isValid();
}

// The metatype must match exactly, so qint64, uint or QByteArray give varUnknown.
uint16_t VarType(const QVariant &v)
{
    if (!v.isValid())
        return varEmpty;
    const QMetaType t = v.metaType();
    if (t == QMetaType::fromType<std::nullptr_t>())
        return varNull;
    if (t == QMetaType::fromType<qint16>())
        return varSmallint;
    if (t == QMetaType::fromType<int>())
        return varInteger;
    if (t == QMetaType::fromType<float>())
        return varSingle;
    if (t == QMetaType::fromType<double>())
        return varDouble;
    if (t == QMetaType::fromType<Currency>())
        return varCurrency;
    if (t == QMetaType::fromType<OleDate>())
        return varDate;
    if (t == QMetaType::fromType<bool>())
        return varBoolean;
    if (t == QMetaType::fromType<QString>())
        return varString;
    return varUnknown;
}

namespace {
template <typename T> void Put(uint8_t *at, T value)
{
    // memcpy copies native byte order, so the build refuses any target that is not little-endian.
    static_assert(std::endian::native == std::endian::little, "the image is little-endian");
    std::memcpy(at, &value, sizeof value);
}
template <typename T> T Get(const uint8_t *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
}  // namespace

bool VariantImage(const QVariant &v, std::array<uint8_t, 16> *image)
{
    // Zeroing first leaves padding and unused payload bytes at 0. An unsupported kind returns
    // false with an all-zero image.
    image->fill(0);
    const uint16_t kind = VarType(v);
    uint8_t *payload = image->data() + 8;
    switch (kind) {
    case varEmpty:
    case varNull:
        break;
    case varSmallint:
        Put(payload, v.value<qint16>());
        break;
    case varInteger:
        Put(payload, v.value<int>());
        break;
    case varSingle:
        Put(payload, v.value<float>());
        break;
    case varDouble:
        Put(payload, v.value<double>());
        break;
    case varCurrency:
        Put(payload, v.value<Currency>().value);
        break;
    case varDate:
        Put(payload, v.value<OleDate>().value);
        break;
    case varBoolean:
        // True is stored as the 16-bit value -1.
        Put(payload, static_cast<int16_t>(v.value<bool>() ? -1 : 0));
        break;
    default:
        return false;
    }
    // The kind goes into the first two bytes only after the payload has been accepted.
    Put(image->data(), kind);
    return true;
}

// The pointer must reach 16 readable bytes. varEmpty and unknown kinds give an invalid QVariant,
// and a Boolean payload is true whenever it is nonzero.
QVariant VariantFromImage(const uint8_t *image)
{
    const uint8_t *payload = image + 8;
    switch (Get<uint16_t>(image)) {
    case varNull:
        return VarNull();
    case varSmallint:
        return QVariant::fromValue(Get<qint16>(payload));
    case varInteger:
        return QVariant::fromValue(Get<int>(payload));
    case varSingle:
        return QVariant::fromValue(Get<float>(payload));
    case varDouble:
        return QVariant::fromValue(Get<double>(payload));
    case varCurrency:
        return QVariant::fromValue(Currency{Get<qint64>(payload)});
    case varDate:
        return QVariant::fromValue(OleDate{Get<double>(payload)});
    case varBoolean:
        return QVariant::fromValue(Get<int16_t>(payload) != 0);
    default:
        return QVariant();
    }
}
