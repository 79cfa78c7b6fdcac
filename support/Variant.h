#pragma once
// The registry component's variants, carried in QVariant.
//
// Kind (OLE Automation code)  QVariant holding
//   empty      0               nothing (an invalid QVariant)
//   null       1               std::nullptr_t (VarNull())
//   16-bit int 2               qint16
//   32-bit int 3               int (qint32)
//   single     4               float
//   double     5               double
//   currency   6               Currency (fixed point, 4 decimals)
//   date       7               OleDate (days since 30 December 1899)
//   Boolean    11              bool
//   string     256             QString (also what a const char * becomes)
// Anything else is of no kind the registry component accepts.
#include <QMetaType>
#include <QVariant>
#include <array>
#include <cstdint>

enum : uint16_t {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varBoolean = 0x000B,
    varUnknown = 0x000D,  // any kind outside the table above
    varString = 0x0100,
};

// Fixed point with four decimals: `value` is the amount times 10,000.
struct Currency {
    qint64 value = 0;
    static Currency FromDouble(double d);
    double ToDouble() const { return double(value) / 10000.0; }
    bool operator==(const Currency &) const = default;
};

// An OLE Automation date: whole days since 30 December 1899, the fraction the time of day.
struct OleDate {
    double value = 0;
    bool operator==(const OleDate &) const = default;
};

Q_DECLARE_METATYPE(Currency)
Q_DECLARE_METATYPE(OleDate)

QVariant VarNull();
bool VarIsNull(const QVariant &v);
bool VarIsEmpty(const QVariant &v);
// The kind code of the table above.
uint16_t VarType(const QVariant &v);

// The 16-byte image of a variant in the OLE Automation VARIANT layout, little-
// endian: the 16-bit kind code, 6 reserved bytes (zero), an 8-byte payload.
// Only for the kinds empty, null, 16/32-bit integer, Boolean (0 or 0xFFFF),
// single, double, currency and date; false for the others.
bool VariantImage(const QVariant &v, std::array<uint8_t, 16> *image);
// The variant an image stands for; empty for a kind code outside that list
// (a string image, for one, would hold a pointer, and is not taken).
QVariant VariantFromImage(const uint8_t *image);
