#pragma once
#include <QString>
#include <QWidget>

class QTextBrowser;

// The program's help: HTML topics installed with the program, shown in one window.
// Commands: a topic by number, the contents, or closing the window.
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    static QString HelpFolder();
    static QString TopicUrl(int topic);  // the page's path; the contents for an unknown topic
    static bool Command(int command, int data);
    static THelpWindow *Instance(bool create);

    void ShowTopic(const QString &page);  // a help page's path

private:
    THelpWindow();
    QTextBrowser *m_browser;
};
