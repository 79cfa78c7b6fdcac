#include "support/HistoryComboBox.h"

#include "platform/registry/Registry.h"

#include <QSignalBlocker>
#include <algorithm>

using namespace kavo::reg;

namespace {

QString ValueName(int position)
{
    return QStringLiteral("Z%1").arg(position);
}

// The position a value name "Z<n>" stands for (n written without leading
// zeros, as the names are made), or -1.
int PositionOf(const std::string &name)
{
    if (name.size() < 2 || name.size() > 10 || (name[0] != 'Z' && name[0] != 'z'))
        return -1;
    if (name[1] == '0' && name.size() > 2)
        return -1;
    long n = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n > 0x7FFFFFFF ? -1 : int(n);
}

}  // namespace

THistoryComboBox::THistoryComboBox(QWidget *parent) : QComboBox(parent) {}

QString THistoryComboBox::RegistryPath() const
{
    return QStringLiteral("\\Software\\") + m_key;
}

QStringList THistoryComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

QStringList THistoryComboBox::SortedUnique(const QStringList &entries)
{
    QStringList sorted;
    auto less = [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; };
    for (const QString &entry : entries) {
        auto at = std::lower_bound(sorted.begin(), sorted.end(), entry, less);
        if (at != sorted.end() && QString::compare(*at, entry, Qt::CaseInsensitive) == 0)
            continue;  // duplicates are ignored: the first one stays
        sorted.insert(at, entry);
    }
    return sorted;
}

// Replaces the entries without touching the text; changing the entries is
// not a change the form hears of.
void THistoryComboBox::SetItemsKeepingText(const QStringList &items, const QString &text)
{
    const QSignalBlocker blocker(this);
    clear();
    addItems(items);
    if (isEditable()) {
        setCurrentIndex(-1);
        setEditText(text);
    } else {
        setCurrentIndex(text.isEmpty() ? -1 : findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

void THistoryComboBox::LoadHistory()
{
    if (m_key.isEmpty())
        return;
    if (isEditable())
        setEditText(QString());
    else
        setCurrentIndex(-1);
    clear();

    QStringList stored;
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, RegistryPath().toStdString(), KEY_READ, &key) == ERROR_SUCCESS) {
        for (int n = 0; n < m_maxHistoryLength; ++n) {
            DWORD type = REG_NONE;
            std::vector<BYTE> data;
            if (RegQueryValue(key, ValueName(n).toStdString(), &type, &data) != ERROR_SUCCESS)
                break;
            if (type != REG_SZ && type != REG_EXPAND_SZ)
                break;  // not a text: counts as missing
            const size_t length = std::find(data.begin(), data.end(), BYTE(0)) - data.begin();
            if (length == 0)
                break;
            stored << QString::fromUtf8(reinterpret_cast<const char *>(data.data()), qsizetype(length));
        }
        RegCloseKey(key);
    }
    SetItemsKeepingText(SortedUnique(stored), QString());
}

void THistoryComboBox::AddToHistory(const QString &s)
{
    if (s.isEmpty())
        return;
    const QString text = currentText();
    QStringList items = Items();
    items.insert(0, s);
    for (qsizetype i = items.size() - 1; i >= 1; --i)
        if (QString::compare(items[i], s, Qt::CaseInsensitive) == 0)
            items.removeAt(i);
    const qsizetype keep = std::max(0, m_maxHistoryLength);
    while (items.size() > keep)
        items.removeLast();
    SetItemsKeepingText(items, text);
}

void THistoryComboBox::SaveHistory()
{
    if (m_key.isEmpty())
        return;
    AddToHistory(currentText());
    if (count() == 0)
        return;  // nothing to store; an old history is not wiped by an empty box
    // a key named "FKey" (so spelled) goes first, with its sub-keys.
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\FKey");

    HKEY key = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, RegistryPath().toStdString(), KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    const QStringList sorted = SortedUnique(Items());
    std::vector<ValueEntry> values;
    for (int n = 0; n < sorted.size(); ++n) {
        const QByteArray text = sorted[n].toUtf8();
        ValueEntry v;
        v.name = ValueName(n).toStdString();
        v.type = REG_SZ;
        v.data.assign(text.begin(), text.end());
        v.data.push_back(0);
        values.push_back(std::move(v));
    }
    // Positions from the new count on are stale: a shorter list removes them.
    std::vector<std::string> stale;
    ValueEntry existing;
    for (DWORD i = 0; RegEnumValue(key, i, &existing) == ERROR_SUCCESS; ++i) {
        const int position = PositionOf(existing.name);
        if (position >= int(sorted.size()))
            stale.push_back(existing.name);
    }
    // All at once, so that another copy never reads half a history.
    RegSetValues(key, values, stale);
    RegCloseKey(key);
}
