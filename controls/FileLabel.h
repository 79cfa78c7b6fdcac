#pragma once
// TFileLabel: a one-line label that shows a path, replacing path
// components with an ellipsis when the whole path is wider than the label.
//
// Callers set FileName only; the shortened text is the label's caption
// (Caption(), the QLabel text) and FileName always keeps the full path.
// It derives from QLabel so that a Designer form can promote a QLabel to it,
// and paints its caption itself (one line, clipped, no word wrap).
//
// Linux (DESIGN.md section 3): Separator defaults to "/" and there is no drive
// part, so HasDrive is False for "/" paths. The design's drive rule (a first
// part of two or more characters ending in ":") applies only when Separator
// is set to "\", so Windows-style paths keep their drive in front.
#include <QLabel>
#include <QStringList>
#include <cstdint>

class TFileLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(TDirection Direction READ Direction WRITE SetDirection)
    Q_PROPERTY(QString Separator READ Separator WRITE SetSeparator)
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE SetShowAccelChar)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)

public:
    enum TDirection : std::uint8_t { drFromLeft, drFromRight };
    Q_ENUM(TDirection)

    explicit TFileLabel(QWidget *parent = nullptr);
    ~TFileLabel() override;

    // Published properties.
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &value);
    TDirection Direction() const { return m_direction; }
    void SetDirection(TDirection value);
    QString Separator() const { return m_separator; }
    void SetSeparator(const QString &value);

    // Re-published framework label properties that Qt does not name the same.
    // ShowAccelChar (default True, as the framework label's): "&" in the
    // caption underlines the next character and "&&" shows one "&".
    bool ShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool value);
    // Transparent: the label does not fill its background (Qt's
    // autoFillBackground off). Default True, as every instance on the wizard.
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool value);

    // Internal state, readable for the form and the tests.
    const QStringList &Parts() const { return m_parts; }
    bool HasDrive() const { return m_hasDrive; }
    QString Caption() const { return text(); }

    // Algorithms 1 and 3.
    void SplitFileName();
    void UpdateCaption();

    // The caption adapts to the width it is given: never ask a layout for the
    // width of the (possibly long) caption.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int textWidth(const QString &text) const;

    QString m_fileName;
    TDirection m_direction = drFromLeft;
    QString m_separator;
    QStringList m_parts;
    bool m_hasDrive = false;
    bool m_showAccelChar = true;
};
