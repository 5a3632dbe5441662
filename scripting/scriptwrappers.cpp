/*
 * Gives scripts the Qt classes they create by name and adapts their methods to values a script can
 * pass. Each global constructor runs one template, which builds the C++ object and hands it to the
 * script engine with automatic ownership. From then on script calls reach the wrapper's slots,
 * which mostly forward to the Qt base class. Input dialogs go through the UserPrompt instance that
 * installScriptPrompt sets, and process command lines pass through splitScriptCommand first.
 */
#include "scripting/scriptwrappers.h"

#include "logbook/qsodata.h"
#include "platform/qtuserprompt.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QScriptContext>
#include <QScriptEngine>
#include <QUrl>

#include <type_traits>

namespace {

// The parent a script passed as first argument, when it is one of the
// right type; otherwise none.
template <class Parent> Parent *scriptParent(const QScriptValue &arg)
{
    // A missing argument arrives as undefined, for which toQObject gives null, and qobject_cast
    // passes null on. So X(), X(5) and X(object of another type) all build an object without a
    // parent.
    return qobject_cast<Parent *>(arg.toQObject());
}

// new X(parent) binds the object to the script's this-object; X(parent)
// makes a new script object with the constructor's prototype. A void
// Parent takes no parent at all.
template <class T, class Parent> QScriptValue constructScriptObject(QScriptContext *pContext, QScriptEngine *pEngine)
{
    T *pObject = nullptr;
    // The test must be made at compile time: with a void Parent the other branch would not
    // compile.
    if constexpr (std::is_void_v<Parent>)
        pObject = new T;
    else
        pObject = new T(scriptParent<Parent>(pContext->argument(0)));
    // After "new" the engine has already made the this-object with the right prototype, so it only
    // needs the C++ object put into it. In a plain call "this" is not a new object and must not be
    // taken over.
    if (pContext->isCalledAsConstructor())
        return pEngine->newQObject(pContext->thisObject(), pObject, QScriptEngine::AutoOwnership);
    QScriptValue value = pEngine->newQObject(pObject, QScriptEngine::AutoOwnership);
    // Replaces the prototype newQObject chose, so that an object from X(parent) inherits the same
    // things as one from new X(parent).
    value.setPrototype(pContext->callee().property(QStringLiteral("prototype")));
    return value;
}

template <class T, class Parent> void addConstructor(QScriptEngine *pEngine, const char *pName)
{
    const QScriptValue ctor = pEngine->newFunction(constructScriptObject<T, Parent>);
    // Wrapping the meta-object makes the class's registered enums readable on the constructor, as
    // in QMessageBox.Ok, while a call still runs ctor.
    pEngine->globalObject().setProperty(QLatin1String(pName), pEngine->newQMetaObject(&T::staticMetaObject, ctor));
}

// Used by the qscript_call slots. Unlike constructScriptObject it sets no prototype of its own.
template <class T> QScriptValue newOwnedBy(QScriptEngine *pEngine, T *pObject)
{
    return pEngine ? pEngine->newQObject(pObject, QScriptEngine::AutoOwnership) : QScriptValue();
}

void placeWidget(QWidget *pWidget, int x, int y, int w, int h)
{
    // Zero counts as "no position": (0, 50, 300, 200) only resizes to 300 by 200, while (10, 50,
    // 300, 200) also moves the widget.
    if (x <= 0 || y <= 0)
        pWidget->resize(w, h);
    else
        pWidget->setGeometry(x, y, w, h);
}

} // namespace

QStringList splitScriptCommand(const QString &stCommand)
{
    QStringList words;
    QString stWord;
    // Kept apart from stWord because a word may be empty: in run "" x the middle argument survives
    // as an empty word.
    bool bInWord = false;
    QChar quote;
    for (int i = 0; i < stCommand.size(); ++i) {
        const QChar c = stCommand.at(i);
        if (quote == QLatin1Char('\'')) {
            if (c == quote)
                quote = QChar();
            else
                stWord += c;
        } else if (quote == QLatin1Char('"')) {
            if (c == quote) {
                // Before other characters the backslash stays: "C:\temp" in double quotes keeps
                // it, while unquoted C:\temp becomes C:temp.
                quote = QChar();
            } else if (c == QLatin1Char('\\') && i + 1 < stCommand.size()
                       && QStringLiteral("\"\\$`").contains(stCommand.at(i + 1))) {
                // Stepping over the escaped character here keeps an escaped quote from closing the
                // quoted part.
                stWord += stCommand.at(++i);
            } else {
                stWord += c;
            }
        } else if (c.isSpace()) {
            if (bInWord)
                words << stWord;
            stWord.clear();
            bInWord = false;
        } else {
            // Set before the character is examined, so an opening quote alone starts a word. A
            // closing quote does not end it: a'b c'd is the single word "ab cd".
            bInWord = true;
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                quote = c;
            else if (c == QLatin1Char('\\') && i + 1 < stCommand.size())
                stWord += stCommand.at(++i);
            else
                stWord += c;
        }
    }
    // The last word has no blank after it to store it in the loop.
    if (bInWord)
        words << stWord;
    return words;
}

void installScriptConstructors(QScriptEngine *pEngine)
{
    // The second template argument decides which parent is accepted: a QFile object passed to new
    // QLabel is no widget and is ignored.
    addConstructor<QMessageBox, QWidget>(pEngine, "QMessageBox");
    addConstructor<QInputDialogWrapper, QWidget>(pEngine, "QInputDialog");
    addConstructor<QWebViewWrapper, QWidget>(pEngine, "QWebView");
    addConstructor<QFileWrapper, QObject>(pEngine, "QFile");
    addConstructor<QTextEditWrapper, QWidget>(pEngine, "QTextEdit");
    addConstructor<QDialogWrapper, QWidget>(pEngine, "QDialog");
    addConstructor<QLabelWrapper, QWidget>(pEngine, "QLabel");
    addConstructor<QProcessWrapper, QWidget>(pEngine, "QProcess");
    addConstructor<CListQSO, void>(pEngine, "CListQSO");
}

void installScriptPrompt()
{
    // Static, so that the address handed over stays valid after the return; a repeated call passes
    // the same object.
    static QtUserPrompt prompt;
    UserPrompt::setInstance(&prompt);
}

// --- QInputDialogWrapper ---

QInputDialogWrapper::QInputDialogWrapper(QWidget *parent) : QInputDialog(parent) {}

QScriptValue QInputDialogWrapper::qscript_call(QWidget *parent)
{
    return newOwnedBy(engine(), new QInputDialogWrapper(parent));
}

QString QInputDialogWrapper::getText(const QString &title, const QString &label, const QString &text)
{
    // A fresh dialog for each call: a title or range set on the wrapper itself has no effect here.
    QInputDialog dialog;
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setTextValue(text);
    return UserPrompt::instance()->runDialog(&dialog) ? dialog.textValue() : QString();
}

int QInputDialogWrapper::getInt(const QString &title, const QString &label, int value, int step, int min, int max)
{
    QInputDialog dialog;
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    // The range must precede the value, which is clamped to the range in force. Against the spin
    // box default of 0 to 99, a value of 500 would become 99.
    dialog.setIntRange(min, max);
    dialog.setIntValue(value);
    dialog.setIntStep(step);
    // Cancel returns value as passed, even outside the range: with 500 and a maximum of 100 the
    // dialog shows 100, but Cancel gives 500.
    return UserPrompt::instance()->runDialog(&dialog) ? dialog.intValue() : value;
}

double QInputDialogWrapper::getDouble(const QString &title, const QString &label, double value, int decimals,
                                      double min, double max)
{
    QInputDialog dialog;
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    // Decimals come first because range and value are rounded to the decimals in force: at the
    // default of two, 0.126 would become 0.13.
    dialog.setDoubleDecimals(decimals);
    dialog.setDoubleRange(min, max);
    dialog.setDoubleValue(value);
    return UserPrompt::instance()->runDialog(&dialog) ? dialog.doubleValue() : value;
}

// --- QWebViewWrapper ---

QWebViewWrapper::QWebViewWrapper(QWidget *parent) : QWebEngineView(parent) {}

QScriptValue QWebViewWrapper::qscript_call(QWidget *parent)
{
    return newOwnedBy(engine(), new QWebViewWrapper(parent));
}

void QWebViewWrapper::load(const QString &url)
{
    QWebEngineView::load(QUrl::fromUserInput(url));
}

// --- QFileWrapper ---

QFileWrapper::QFileWrapper(QObject *parent) : QFile(parent) {}

void QFileWrapper::setFileName(const QString &name)
{
    QFile::setFileName(name);
}

QScriptValue QFileWrapper::qscript_call(QObject *parent)
{
    return newOwnedBy(engine(), new QFileWrapper(parent));
}

bool QFileWrapper::atEnd() const
{
    // Scripts reach only slots, signals, properties and invokable methods, hence these forwarding
    // slots. The QFile:: qualifier matters: without it an override such as this would call itself
    // endlessly.
    return QFile::atEnd();
}

void QFileWrapper::close()
{
    QFile::close();
}

bool QFileWrapper::open(int mode)
{
    // Flags are added up by the script: 1 + 16 = 17 opens for reading as text.
    return QFile::open(QIODevice::OpenMode(mode));
}

qlonglong QFileWrapper::pos() const
{
    return QFile::pos();
}

bool QFileWrapper::seek(qlonglong off)
{
    return QFile::seek(off);
}

qlonglong QFileWrapper::size() const
{
    return QFile::size();
}

qlonglong QFileWrapper::write(const QString &data)
{
    // Text with characters outside Latin-1 has to come as a byte array, which the other overload
    // writes unchanged.
    return QFile::write(data.toLatin1());
}

qlonglong QFileWrapper::write(const QByteArray &byteArray)
{
    return QFile::write(byteArray);
}

QString QFileWrapper::readLine(qlonglong maxSize)
{
    // An empty line still carries its line end, so an empty result means the end of the file or a
    // failed read.
    return QString::fromUtf8(QFile::readLine(maxSize));
}

QByteArray QFileWrapper::read(qlonglong maxSize)
{
    return QFile::read(maxSize);
}

QByteArray QFileWrapper::readAll()
{
    return QFile::readAll();
}

// --- QTextEditWrapper, QDialogWrapper, QLabelWrapper ---

QTextEditWrapper::QTextEditWrapper(QWidget *parent) : QTextEdit(parent) {}

QScriptValue QTextEditWrapper::qscript_call(QWidget *parent)
{
    return newOwnedBy(engine(), new QTextEditWrapper(parent));
}

void QTextEditWrapper::setPosition(int x, int y, int w, int h)
{
    placeWidget(this, x, y, w, h);
}

QDialogWrapper::QDialogWrapper(QWidget *parent) : QDialog(parent)
{
    setModal(false);
}

QScriptValue QDialogWrapper::qscript_call(QWidget *parent)
{
    return newOwnedBy(engine(), new QDialogWrapper(parent));
}

void QDialogWrapper::setPosition(int x, int y, int w, int h)
{
    placeWidget(this, x, y, w, h);
}

void QDialogWrapper::closeEvent(QCloseEvent *event)
{
    // Emitted before the base class acts, so directly connected slots run while the dialog is
    // still open.
    emit statWindowClosed();
    QDialog::closeEvent(event);
}

QLabelWrapper::QLabelWrapper(QWidget *parent) : QLabel(parent) {}

QScriptValue QLabelWrapper::qscript_call(QWidget *parent)
{
    return newOwnedBy(engine(), new QLabelWrapper(parent));
}

void QLabelWrapper::setPosition(int x, int y, int w, int h)
{
    placeWidget(this, x, y, w, h);
}

// --- QProcessWrapper ---

QProcessWrapper::QProcessWrapper(QWidget *parent) : QProcess(parent) {}

QScriptValue QProcessWrapper::qscript_call(QWidget *parent)
{
    return newOwnedBy(engine(), new QProcessWrapper(parent));
}

void QProcessWrapper::start(const QString &program)
{
    QStringList words = splitScriptCommand(program);
    // An empty or blank command starts nothing. Otherwise the first word is the program and the
    // rest its arguments: run -f "my file" passes two.
    if (words.isEmpty())
        return;
    const QString stProgram = words.takeFirst();
    QProcess::start(stProgram, words, QIODevice::ReadWrite);
}

bool QProcessWrapper::waitForFinished(int msecs)
{
    return QProcess::waitForFinished(msecs);
}

bool QProcessWrapper::waitForStarted(int msecs)
{
    return QProcess::waitForStarted(msecs);
}

QString QProcessWrapper::workingDirectory() const
{
    return QProcess::workingDirectory();
}

void QProcessWrapper::setWorkingDirectory(const QString &dir)
{
    QProcess::setWorkingDirectory(dir);
}

int QProcessWrapper::exitCode() const
{
    return QProcess::exitCode();
}

// --- CListQSO ---

CListQSO::CListQSO(QObject *parent) : QObject(parent) {}

CListQSO::~CListQSO()
{
    Clear();
}

QScriptValue CListQSO::qscript_call()
{
    // Creates no new list, unlike the other classes' qscript_call.
    return thisObject();
}

void CListQSO::Clear()
{
    // qDeleteAll frees the records but leaves their pointers in the list. Without the clear that
    // follows, the destructor's own Clear would delete them a second time.
    qDeleteAll(m_lstQso);
    m_lstQso.clear();
}

int CListQSO::size() const
{
    return m_lstQso.size();
}
