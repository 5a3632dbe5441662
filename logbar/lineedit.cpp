/*
 * Turns key presses in a line edit into numbered commands or contest macros. event() looks each
 * key press up in a rule table: a matching rule acts before the line handles the key, which the
 * line may then never see, while a key without a rule is handled first, the text upper-cased and a
 * command sent last. Focus changes are kept in two pointers shared by all lines, telling which
 * gained and which lost the focus last.
 */
#include "logbar/lineedit.h"

#include "app/hub/mainservices.h"

#include <QKeyEvent>
#include <QPointer>

namespace {

// A QPointer turns null when its line is destroyed, so the accessors return nullptr then, not a
// dangling pointer.
QPointer<LineEdit> g_currentLine;
QPointer<LineEdit> g_previousLine;

// What a key does: emit a command (or run a contest macro), then either
// swallow the key or pass it on to the line.
enum class KeyAction { Emit, EmitAndFocus, Macro };
// Modifiers named in neither mask are ignored, so a row with both empty matches any combination;
// the Ctrl+Space row must therefore stand before the plain Space row.
struct SKeyRule
{
    int iKey;
    Qt::KeyboardModifiers need; // all of these held
    Qt::KeyboardModifiers without; // none of these held
    KeyAction eAction;
    int iCode; // command code, or the macro's key
    int iMacroModifiers;
    bool bSwallow;
};

// In order: the first matching row wins.
const SKeyRule kKeyRules[] = {
    {Qt::Key_Space, Qt::ControlModifier, Qt::NoModifier, KeyAction::Macro, Qt::Key_Space, Qt::ControlModifier, true},
    {Qt::Key_Space, Qt::NoModifier, Qt::NoModifier, KeyAction::Emit, 4, 0, true},
    {Qt::Key_Asterisk, Qt::NoModifier, Qt::NoModifier, KeyAction::Macro, Qt::Key_Asterisk, 0, true},
    {Qt::Key_Plus, Qt::NoModifier, Qt::NoModifier, KeyAction::Macro, Qt::Key_Plus, 0, true},
    {Qt::Key_Minus, Qt::NoModifier, Qt::NoModifier, KeyAction::Macro, Qt::Key_Minus, 0, true},
    {Qt::Key_Escape, Qt::NoModifier, Qt::NoModifier, KeyAction::Emit, 3, 0, false},
    {Qt::Key_Tab, Qt::ShiftModifier, Qt::NoModifier, KeyAction::Emit, 12, 0, true},
    {Qt::Key_Tab, Qt::NoModifier, Qt::NoModifier, KeyAction::Emit, 2, 0, true},
    {Qt::Key_Backtab, Qt::NoModifier, Qt::NoModifier, KeyAction::Emit, 12, 0, true},
    {Qt::Key_Return, Qt::ShiftModifier, Qt::NoModifier, KeyAction::Emit, 11, 0, true},
    {Qt::Key_Enter, Qt::ShiftModifier, Qt::NoModifier, KeyAction::Emit, 11, 0, true},
    {Qt::Key_Return, Qt::ControlModifier, Qt::ShiftModifier, KeyAction::Macro, Qt::Key_Enter, Qt::ControlModifier,
     true},
    {Qt::Key_Enter, Qt::ControlModifier, Qt::ShiftModifier, KeyAction::Macro, Qt::Key_Enter, Qt::ControlModifier, true},
    {Qt::Key_Return, Qt::NoModifier, Qt::NoModifier, KeyAction::Emit, 1, 0, true},
    {Qt::Key_Enter, Qt::NoModifier, Qt::NoModifier, KeyAction::Emit, 1, 0, true},
    {Qt::Key_Left, Qt::NoModifier, Qt::NoModifier, KeyAction::Emit, Qt::Key_Left, 0, false},
    {Qt::Key_Right, Qt::NoModifier, Qt::NoModifier, KeyAction::Emit, Qt::Key_Right, 0, false},
    {Qt::Key_Up, Qt::NoModifier, Qt::NoModifier, KeyAction::EmitAndFocus, Qt::Key_Up, 0, true},
    {Qt::Key_Down, Qt::NoModifier, Qt::NoModifier, KeyAction::EmitAndFocus, Qt::Key_Down, 0, true},
    {Qt::Key_PageUp, Qt::NoModifier, Qt::NoModifier, KeyAction::EmitAndFocus, Qt::Key_PageUp, 0, false},
    {Qt::Key_PageDown, Qt::NoModifier, Qt::NoModifier, KeyAction::EmitAndFocus, Qt::Key_PageDown, 0, false},
};

const SKeyRule *ruleFor(int iKey, Qt::KeyboardModifiers mods)
{
    for (const SKeyRule &rule : kKeyRules) {
        // Ctrl+Shift+Return meets the Shift row first and gives 11; Ctrl+Return fails that row and
        // reaches the macro.
        if (rule.iKey == iKey && (mods & rule.need) == rule.need && !(mods & rule.without))
            return &rule;
    }
    return nullptr;
}

} // namespace

LineEdit::LineEdit(QWidget *parent) : QLineEdit(parent)
{
    setStyleSheet(QStringLiteral(
        "background - color: rgb(79, 79, 79);font: 100 40px \"MS Shell Dlg 2\"; color: rgb(180, 205, 229);"));
}

LineEdit::~LineEdit() = default;

LineEdit *LineEdit::currentLine()
{
    return g_currentLine.data();
}

LineEdit *LineEdit::previousLine()
{
    return g_previousLine.data();
}

void LineEdit::emitCommand(int iCode)
{
    // The buffer lives only until this function returns, so a receiver that needs the text later
    // must copy it.
    QByteArray baText = text().toLatin1();
    emit command(baText.data(), iCode);
}

void LineEdit::runKeyMacro(int iKey, int iModifiers)
{
    // Without main services no macro runs, yet the rule still swallows the key.
    if (CMainServices *pMain = CMainServices::instance())
        pMain->runContestKeyMacro(iKey, iModifiers);
}

// Overridden here because QWidget::event() uses Tab and Backtab for focus changes, ahead of
// keyPressEvent().
bool LineEdit::event(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        auto *pKey = static_cast<QKeyEvent *>(pEvent);
        if (const SKeyRule *pRule = ruleFor(pKey->key(), pKey->modifiers())) {
            if (pRule->eAction == KeyAction::Macro) {
                runKeyMacro(pRule->iCode, pRule->iMacroModifiers);
            } else {
                // Sent before the line handles the key: on Left the cursor has not moved yet.
                emitCommand(pRule->iCode);
                if (pRule->eAction == KeyAction::EmitAndFocus)
                    setFocus();
            }
            return pRule->bSwallow ? true : QLineEdit::event(pEvent);
        }
        const int iKey = pKey->key();
        const bool bResult = QLineEdit::event(pEvent);
        // setText() puts the cursor at the end, so the position is restored: "x" typed after the D
        // of "DL1" gives "DXL1" with the cursor at 2, not 4.
        const int iPos = cursorPosition();
        setText(text().toUpper());
        setCursorPosition(iPos);
        int iCode = 0;
        if ((iKey >= Qt::Key_0 && iKey <= Qt::Key_9) || (iKey >= Qt::Key_A && iKey <= Qt::Key_Z))
            iCode = 10;
        else if (iKey == Qt::Key_Backspace)
            iCode = 5;
        else if (iKey == Qt::Key_Delete)
            iCode = Qt::Key_Delete;
        // Other keys, such as Home, send 0.
        emitCommand(iCode);
        return bResult;
    }
    if (pEvent->type() == QEvent::FocusOut)
        g_previousLine = this;
    else if (pEvent->type() == QEvent::FocusIn)
        g_currentLine = this;
    return QLineEdit::event(pEvent);
}
