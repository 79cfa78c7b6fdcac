#include "controls/FileLabel.h"

#include "controls/WinHelpers.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

using kavo::controls::TSysColors;

TFileLabel::TFileLabel(QWidget *parent)
    : QLabel(parent)
{
    // Parts is a member owned by the label; Separator is "/" on Linux
    // (DESIGN.md, the design's "\"); AutoSize and WordWrap stay off.
    m_separator = QStringLiteral("/");
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAutoFillBackground(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SplitFileName();
}

TFileLabel::~TFileLabel() = default;

void TFileLabel::SetFileName(const QString &value)
{
    if (value == m_fileName)
        return;
    m_fileName = value;
    SplitFileName();
    UpdateCaption();
}

void TFileLabel::SetDirection(TDirection value)
{
    if (value == m_direction)
        return;
    m_direction = value;
    UpdateCaption();
}

void TFileLabel::SetSeparator(const QString &value)
{
    if (value == m_separator)
        return;
    m_separator = value;
    SplitFileName();
    UpdateCaption();
}

void TFileLabel::SetShowAccelChar(bool value)
{
    if (value == m_showAccelChar)
        return;
    m_showAccelChar = value;
    update();
}

void TFileLabel::SetTransparent(bool value)
{
    if (value == Transparent())
        return;
    setAutoFillBackground(!value);
    update();
}

void TFileLabel::SplitFileName()
{
    // split at every Separator; consecutive separators give empty
    // parts, a trailing one an empty last part, an empty FileName one empty
    // part. An empty Separator occurs nowhere, so the whole name is one part.
    m_parts.clear();
    QString rest = m_fileName;
    while (true) {
        const int p = m_separator.isEmpty() ? -1 : rest.indexOf(m_separator);
        if (p < 0) {
            m_parts.append(rest);
            break;
        }
        m_parts.append(rest.left(p));
        rest = rest.mid(p + m_separator.size());
    }
    // The drive rule only for Windows-style paths (see the header).
    m_hasDrive = m_separator == QLatin1String("\\") && !m_parts.isEmpty() && m_parts.first().size() >= 2
                 && m_parts.first().endsWith(QLatin1Char(':'));
}

int TFileLabel::textWidth(const QString &text) const
{
    if (text.isEmpty())
        return 0;
    return QFontMetrics(font()).horizontalAdvance(text);
}

void TFileLabel::UpdateCaption()
{
    const int W = width();
    auto setCaption = [this](const QString &caption) {
        if (caption != text())
            setText(caption);
    };

    // 3.1: the whole name when it fits (exactly fitting counts).
    if (m_fileName.isEmpty() || textWidth(m_fileName) <= W) {
        setCaption(m_fileName);
        return;
    }
    const QString E = QStringLiteral("...") + m_separator;
    const QString L = m_parts.isEmpty() ? QString() : m_parts.last();
    const int wE = textWidth(E), wL = textWidth(L);
    // 3.2: not even the ellipsis and the last part: the last part alone (clipped).
    if (wE + wL >= W) {
        setCaption(L);
        return;
    }
    // 3.3: the drive stays in front.
    const QString prefix = m_hasDrive ? m_parts.first() + m_separator : QString();
    const int firstDroppable = m_hasDrive ? 1 : 0;
    const int wPrefix = textWidth(prefix);
    // 3.4
    if (wPrefix + wE + wL >= W) {
        setCaption(E + L);
        return;
    }
    // 3.5 to 3.7: take whole components while they fit, measured piece by piece.
    const int used = wPrefix + wE + wL;
    const int n = static_cast<int>(m_parts.size()) - 2;
    QString middle;
    if (m_direction == drFromLeft) {
        for (int i = n; i >= firstDroppable; --i) {
            const QString candidate = m_parts.at(i) + m_separator + middle;
            if (textWidth(candidate) + used > W)
                break;
            middle = candidate;
        }
        setCaption(prefix + E + middle + L);
    } else {
        for (int i = firstDroppable; i <= n; ++i) {
            const QString candidate = middle + m_parts.at(i) + m_separator;
            if (textWidth(candidate) + used > W)
                break;
            middle = candidate;
        }
        setCaption(prefix + middle + E + L);
    }
}

QSize TFileLabel::sizeHint() const
{
    return QSize(0, QFontMetrics(font()).height());
}

QSize TFileLabel::minimumSizeHint() const
{
    return sizeHint();
}

void TFileLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (autoFillBackground())
        painter.fillRect(rect(), palette().color(backgroundRole()));
    // Qt always treats "&" as a mnemonic marker under TextShowMnemonic; without
    // accelerator processing each "&" is doubled so that it shows as itself.
    const int flags = static_cast<int>(alignment()) | Qt::TextSingleLine | Qt::TextShowMnemonic;
    const QRect r = contentsRect();
    QString caption = text();
    if (!m_showAccelChar)
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    painter.setFont(font());
    if (isEnabled()) {
        painter.setPen(palette().color(QPalette::Active, foregroundRole()));
        painter.drawText(r, flags, caption);
    } else {
        // The framework label's disabled look: the text in the highlight colour
        // one pixel down and right, then in the shadow colour in place.
        const TSysColors colors = TSysColors::fromPalette(palette());
        painter.setPen(colors.BtnHighlight);
        painter.drawText(r.translated(1, 1), flags, caption);
        painter.setPen(colors.BtnShadow);
        painter.drawText(r, flags, caption);
    }
}

void TFileLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    UpdateCaption();
}

void TFileLabel::moveEvent(QMoveEvent *event)
{
    QLabel::moveEvent(event);
    UpdateCaption();
}

void TFileLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // The widths depend on the font: measure again in the new one.
    if (event->type() == QEvent::FontChange)
        UpdateCaption();
}
