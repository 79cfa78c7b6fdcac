#pragma once
// THistoryComboBox: a combo box whose drop-down list is a short
// history of earlier entries, kept under HKEY_CURRENT_USER "\Software\" + Key
// as string values "Z0", "Z1", ... The owner calls LoadHistory and
// SaveHistory; the box never loads or saves by itself.
//
// The form's three instances (set in its .ui file as the properties "Key" and
// "MaxHistoryLength"):
//   ComboGetZip  "Velmar\Kavo32\GetZip"       9
//   ComboDest    "Velmar\Kavo32\Destination"  10
//   NewZipTxt    "Velmar\Kavo32\NewZip"       9
#include <QComboBox>
#include <QString>
#include <QStringList>

class THistoryComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString Key READ Key WRITE setKey)
    Q_PROPERTY(int MaxHistoryLength READ MaxHistoryLength WRITE setMaxHistoryLength)

public:
    explicit THistoryComboBox(QWidget *parent = nullptr);

    const QString &Key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }
    void SetKey(const QString &key) { setKey(key); }
    int MaxHistoryLength() const { return m_maxHistoryLength; }
    void setMaxHistoryLength(int length) { m_maxHistoryLength = length; }
    void SetMaxHistoryLength(int length) { setMaxHistoryLength(length); }

    // Replaces the list with the stored history: values Z0 .. Z(MaxHistoryLength-1)
    // up to the first missing or empty one, sorted without case, each once.
    // Clears the edit text. A key that does not exist gives an empty list (and
    // is not created).
    void LoadHistory();
    // Puts the current text on top of the list (AddToHistory) and stores the
    // list sorted without case, each entry once, as Z0, Z1, ...; values from the
    // new count on are removed. An empty list stores (and removes) nothing.
    // Failures store nothing and show nothing.
    void SaveHistory();
    // Puts S on top of the list, drops its later duplicates (without case) and
    // keeps the first MaxHistoryLength entries. Leaves the text as it was.
    void AddToHistory(const QString &s);

    // The entries, in list order.
    QStringList Items() const;
    // The text the Parts call the box's text: the edit text, or for a
    // drop-down list the selected entry.
    QString Text() const { return currentText(); }

    // A list kept sorted case-insensitively that ignores duplicates (the first
    // one stays), as TStringList with Sorted and dupIgnore.
    static QStringList SortedUnique(const QStringList &entries);

private:
    QString RegistryPath() const;
    void SetItemsKeepingText(const QStringList &items, const QString &text);

    QString m_key;
    int m_maxHistoryLength = 10;
};
