#pragma once

#include <QLineEdit>

// The large input line of the contest page: it keeps its text in capitals
// and turns every key press into a numbered command (signal command) that
// the contest page acts on; the contest hot keys go straight to the main
// window's contest macros. Process-wide it remembers the line that last got
// the keyboard focus (current) and the one that last lost it (previous);
// both forget a line that is destroyed.
//
// Command codes: 0 other key, 1 Enter, 2 Tab, 3 Escape, 4 Space,
// 5 Backspace, 10 letter or digit, 11 Shift+Enter, 12 Shift+Tab, and the Qt
// key codes of Delete, Left, Up, Right, Down, PageUp and PageDown.
//
// Threading: GUI thread only.
class LineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEdit(QWidget *parent = nullptr);
    ~LineEdit() override;

    static LineEdit *currentLine();
    static LineEdit *previousLine();

signals:
    // The whole text in Latin-1, zero-terminated, valid only during the
    // emission; then the command code.
    void command(char *pszText, int iCode);

protected:
    bool event(QEvent *pEvent) override;

private:
    void emitCommand(int iCode);
    static void runKeyMacro(int iKey, int iModifiers);
};
