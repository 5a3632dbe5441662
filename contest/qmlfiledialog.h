#pragma once

#include <QQuickItem>
#include <QSharedPointer>
#include <QStringList>
#include <QUrl>

class QFileDialogOptions;
class QPlatformFileDialogHelper;

// Stores a property value; true when it differed (the caller then emits).
template <typename T> bool assignChanged(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

// The save-file dialog that QML items of the program show: the platform
// theme's native helper, else one backed by QFileDialog (when the program
// runs widgets), else none. Owns the helper and its options; hides and
// deletes the helper when destroyed. Tests put a helper of their own in
// place through setHelperFactory. GUI thread only.
class CFileDialogCore
{
public:
    using HelperFactory = QPlatformFileDialogHelper *(*)();
    // nullptr puts the platform's choice back.
    static void setHelperFactory(HelperFactory factory);

    CFileDialogCore();
    ~CFileDialogCore();
    CFileDialogCore(const CFileDialogCore &) = delete;
    CFileDialogCore &operator=(const CFileDialogCore &) = delete;

    QPlatformFileDialogHelper *helper() const { return m_pHelper; }
    bool valid() const { return m_pHelper != nullptr; }
    // Shows the dialog window-modal over the window of pItem's parent item,
    // for saving any file; an empty folder or file name gives an empty
    // initial directory or selection.
    void open(const QQuickItem *pItem, const QString &stTitle, const QStringList &lNameFilters,
              const QString &stFilename, const QString &stFolder);
    void hide();
    QList<QUrl> selectedFiles() const;

private:
    QPlatformFileDialogHelper *m_pHelper = nullptr;
    QSharedPointer<QFileDialogOptions> m_pOptions;
};

// QML's "save file" dialog (KovDialogs 1.0, FileSaveDialog): QML sets the
// title, filters, folder and file name, calls open() and reads fileUrl on
// accepted(). Draws nothing; without a platform dialog valid is false and
// every operation does nothing.
class FileSaveDialog : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool valid READ valid NOTIFY validChanged)
    Q_PROPERTY(QUrl fileUrl READ fileUrl NOTIFY fileUrlChanged)
    Q_PROPERTY(QString filename READ filename WRITE setFilename NOTIFY filenameChanged)
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)
public:
    explicit FileSaveDialog(QQuickItem *parent = nullptr);
    ~FileSaveDialog() override;

    bool valid() const { return m_core.valid(); }
    QUrl fileUrl() const { return m_fileUrl; }
    QString filename() const { return m_stFilename; }
    void setFilename(const QString &st);
    QString folder() const { return m_stFolder; }
    void setFolder(const QString &st);
    QString title() const { return m_stTitle; }
    void setTitle(const QString &st);
    QStringList nameFilters() const { return m_lNameFilters; }
    void setNameFilters(const QStringList &l);

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

signals:
    void fileUrlChanged();
    void filenameChanged();
    void folderChanged();
    void titleChanged();
    void nameFiltersChanged();
    void accepted();
    void rejected();
    void validChanged();

protected slots:
    virtual void accept();
    virtual void reject();

private:
    CFileDialogCore m_core;
    QUrl m_fileUrl;
    QString m_stFilename;
    QString m_stFolder;
    QString m_stTitle;
    QStringList m_lNameFilters;
};
