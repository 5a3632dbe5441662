/*
 * Collects the Cabrillo header fields in a form, keeps them between sessions in a JSON file, and
 * passes them to the writer that produces the log text. Construction builds the widgets, fills the
 * lists, sets starting values from the contest settings and then lays the stored values over them,
 * in that order. The methods that return text or export copy the form into m_writer.m_settings
 * first, so the writer works on a snapshot and never touches a widget. The destructor stores the
 * form again unless the file was broken and the dialog was not accepted.
 */
#include "contest/cabrillodlg.h"

#include "app/widgets/progressdlg.h"
#include "config/personaldata.h"
#include "logbar/uppercasevalidator.h"
#include "platform/folders.h"
#include "platform/userprompt.h"
#include "qsoedit/inputstringdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcCabrillo, "kova.contest.cabrillo")

namespace {

// The chosen item goes unchanged into the CONTEST header line and into the settings file. A
// renamed entry is therefore no longer found when an older file is read, and the selection then
// stays where it was.
const char kContests[] =
    "ARRL-10;ARRL-160;ARRL-DX-CW;ARRL-DX-SSB;ARRL-SS-CW;ARRL-SS-SSB;ARRL-UHF-AUG;ARRL-VHF-JAN;ARRL-VHF-JUN;"
    "ARRL-VHF-SEP;ARRL-RTTY;BARTG-RTTY;BARTG-SPRINT;CA-QSO-PARTY;CQ-160-CW;CQ-160-SSB;CQ-WPX-CW;CQ-WPX-SSB;CQ-VHF;"
    "CQ-WW-CW;CQ-WW-RTTY;CQ-WW-SSB;DIGIFEST;IARU-HF;NAQP-CW;NAQP-RTTY;NAQP-SSB;NA-SPRINT-CW;NA-SPRINT-SSB;"
    "NA-SPRINT-RTTY;STEW-PERRY;TARA-RTTY;UR-CHAMP-CW;UR-CHAMP-SSB;UR-DX-DIGI;";
// Position matters here: settings() passes the index of the selected item as iFormat, and the
// writer uses that number to pick its column layout. Inserting or reordering an entry needs the
// same change in the writer's formatColumns(). The settings file stores the text instead, so there
// the wording matters.
const char kFormats[] = "Simple (RST & exch number);NAQP (name & domain);NA Sprint (nr & name & domain);CQ/RJ WW "
                        "RTTY;BARTG Sprint (no RST);BARTG RTTY (with time);DIGIFEST, UR-DX-DIGI;SWL;";

// The list literals end in a semicolon, which would add a blank last item; skipping empty parts
// drops it, so "HIGH;LOW;QRP;" gives three items.
QStringList splitLiteral(const char *sz)
{
    return QString::fromLatin1(sz).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QComboBox *newCombo(const char *szName, QWidget *pParent)
{
    auto *p = new QComboBox(pParent);
    p->setObjectName(QLatin1String(szName));
    // With no free typing, currentText() can only be one of the list's items, or empty for an
    // empty list.
    p->setEditable(false);
    return p;
}

QLineEdit *newLine(const char *szName, QWidget *pParent)
{
    auto *p = new QLineEdit(pParent);
    p->setObjectName(QLatin1String(szName));
    return p;
}

QTextEdit *newText(const char *szName, QWidget *pParent)
{
    auto *p = new QTextEdit(pParent);
    p->setObjectName(QLatin1String(szName));
    // The text ends up in plain header lines, so pasted formatting is dropped. Tab moves to the
    // next field instead of entering a tab character.
    p->setAcceptRichText(false);
    p->setTabChangesFocus(true);
    return p;
}

// A combo box shows the item of that text; no change when none has it.
void selectText(QComboBox *pBox, const QString &st)
{
    // findText() compares the whole text and its case by default, so "Low" does not select "LOW".
    // A key absent from the settings file arrives here as an empty text, matches nothing and
    // leaves the current choice alone.
    const int i = pBox->findText(st);
    if (i >= 0)
        pBox->setCurrentIndex(i);
}

// The progress dialog appears with the export's first report, so a file
// that cannot be created shows none.
class CabrilloProgress : public CLogProgress
{
public:
    explicit CabrilloProgress(QWidget *pParent) : m_dlg(pParent) { m_dlg.setWindowModality(Qt::WindowModal); }
    // Closing here takes the window down when the export's scope ends, whether the file was
    // written or not.
    ~CabrilloProgress() override { m_dlg.close(); }
    void setProgressData(int iMinimum, int iMaximum, int iStep) override
    {
        m_dlg.setProgressData(iMinimum, iMaximum, iStep);
        m_dlg.show();
    }
    void setValue(int iValue) override { m_dlg.setValue(iValue); }
    void updateActionInfo(const QString &stText) override { m_dlg.updateActionInfo(stText); }
    void updateStatusInfo(const QString &stText) override { m_dlg.updateStatusInfo(stText); }

private:
    CProgressDlg m_dlg;
};

} // namespace

// The order of the calls matters: buildForm() creates the widgets the others dereference,
// fillLists() must come before any selection, and readSettings() comes last so that stored values
// win. The writer starts with empty settings because each use replaces them. Its callback captures
// this, which holds because the writer is a member and dies with the dialog.
CabrilloDlg::CabrilloDlg(const SContestSettings &contest, QWidget *parent)
    : QDialog(parent), m_contest(contest), m_pValidator(new CUpperCaseValidator(this)), m_writer(SCabrilloSettings())
{
    buildForm();
    fillLists();
    setInitialValues();
    readSettings();
    m_writer.m_fnAskState = [this] { return promptState(); };
}

// A missing file does not count as broken, so it is created even after Cancel, and a readable file
// is also rewritten after Cancel. Only the pair "broken file, not accepted" leaves the disk alone.
// The child widgets still exist here, since the base class deletes them after this body has run.
CabrilloDlg::~CabrilloDlg()
{
    if (!m_bBrokenFile || result() == QDialog::Accepted)
        saveSettings();
}

void CabrilloDlg::buildForm()
{
    setWindowTitle(QStringLiteral("Cabrillo"));
    resize(557, 767);
    auto *pGrid = new QGridLayout(this);
    auto label = [this](const char *sz) { return new QLabel(QLatin1String(sz), this); };

    m_pCall = newLine("lineEditCall", this);
    m_pLocation = newLine("lineEditLocation", this);
    // One validator serves both fields; the dialog is its parent and deletes it.
    m_pCall->setValidator(m_pValidator);
    m_pLocation->setValidator(m_pValidator);
    pGrid->addWidget(label("CALLSIGN"), 0, 0);
    pGrid->addWidget(m_pCall, 0, 1);
    pGrid->addWidget(label("LOCATION"), 0, 2);
    pGrid->addWidget(m_pLocation, 0, 3);

    m_pContest = newCombo("comboBoxContest", this);
    pGrid->addWidget(label("CONTEST"), 1, 0);
    pGrid->addWidget(m_pContest, 1, 1, 1, 3);

    auto *pFormatBox = new QGroupBox(QStringLiteral("CABRILLO FORMAT"), this);
    auto *pFormatGrid = new QGridLayout(pFormatBox);
    m_pFormat = newCombo("comboBoxFormat", pFormatBox);
    m_pSntName = newLine("lineEditSntName", pFormatBox);
    m_pDomain = newLine("lineEditDomain", pFormatBox);
    pFormatGrid->addWidget(m_pFormat, 0, 0, 1, 4);
    pFormatGrid->addWidget(new QLabel(QStringLiteral("Snt. name"), pFormatBox), 1, 0);
    pFormatGrid->addWidget(m_pSntName, 1, 1);
    pFormatGrid->addWidget(new QLabel(QStringLiteral("Domain"), pFormatBox), 1, 2);
    pFormatGrid->addWidget(m_pDomain, 1, 3);
    pGrid->addWidget(pFormatBox, 2, 0, 1, 4);

    auto *pCategory = new QGroupBox(QStringLiteral("CATEGORY"), this);
    auto *pCatGrid = new QGridLayout(pCategory);
    // The table holds the addresses of the member pointers, so the loop can assign the members it
    // creates. fillLists() and the tab order below rely on all of them being set.
    const struct
    {
        const char *szLabel;
        const char *szName;
        QComboBox **ppBox;
    } kCategories[] = {
        {"ASSISTED", "comboBoxAssisted", &m_pAssisted},
        {"OPERATOR", "comboBoxOperator", &m_pOperator},
        {"BAND", "comboBoxBand", &m_pBand},
        {"STATION", "comboBoxStation", &m_pStation},
        {"MODE", "comboBoxMode", &m_pMode},
        {"TRANSMITTER", "comboBoxTransmitter", &m_pTransmitter},
        {"POWER", "comboBoxPower", &m_pPower},
        {"OVERLAY", "comboBoxOverlay", &m_pOverlay},
        {"TIME", "comboBoxTime", &m_pTime},
    };
    int i = 0;
    for (const auto &c : kCategories) {
        *c.ppBox = newCombo(c.szName, pCategory);
        // Two label and box pairs share a row. For i = 5 (TRANSMITTER) the row is 2 and the column
        // 2, so the label sits in column 2 and the box in column 3.
        const int iRow = i / 2;
        const int iCol = (i % 2) * 2;
        pCatGrid->addWidget(new QLabel(QLatin1String(c.szLabel), pCategory), iRow, iCol);
        pCatGrid->addWidget(*c.ppBox, iRow, iCol + 1);
        ++i;
    }
    pGrid->addWidget(pCategory, 3, 0, 1, 4);

    auto *pCertificate = new QGroupBox(QStringLiteral("CERTIFICATE"), this);
    auto *pCertRow = new QHBoxLayout(pCertificate);
    // Both buttons have the same parent, which makes them exclusive: checking one clears the
    // other. That is why reading m_pYes alone is enough elsewhere.
    m_pYes = new QRadioButton(QStringLiteral("YES"), pCertificate);
    m_pYes->setObjectName(QStringLiteral("radioButtonYes"));
    m_pNo = new QRadioButton(QStringLiteral("NO"), pCertificate);
    m_pNo->setObjectName(QStringLiteral("radioButtonNo"));
    pCertRow->addWidget(m_pYes);
    pCertRow->addWidget(m_pNo);
    pGrid->addWidget(pCertificate, 4, 0, 1, 2);
    m_pScore = new QSpinBox(this);
    m_pScore->setObjectName(QStringLiteral("spinBoxScore"));
    m_pScore->setRange(0, 999999999);
    pGrid->addWidget(label("CLAIMED-SCORE"), 4, 2);
    pGrid->addWidget(m_pScore, 4, 3);

    m_pName = newLine("lineEditName", this);
    m_pAddress = newText("textEditAddress", this);
    m_pEmail = newLine("lineEditEmail", this);
    m_pOperators = newLine("lineEditOperators", this);
    m_pClub = newLine("lineEditClub", this);
    m_pSoapBox = newText("textEditSoapBox", this);
    // The pairs copy the pointer values, so this table has to follow the creation of the widgets.
    const QPair<const char *, QWidget *> kRows[] = {
        {"NAME", m_pName},           {"ADDRESS", m_pAddress}, {"EMAIL", m_pEmail},
        {"OPERATORS", m_pOperators}, {"CLUB", m_pClub},       {"SOAPBOX", m_pSoapBox},
    };
    // The rows above use 0 to 4. The six fields take 5 to 10, which leaves iRow at 11 for the
    // buttons.
    int iRow = 5;
    for (const auto &r : kRows) {
        pGrid->addWidget(label(r.first), iRow, 0);
        pGrid->addWidget(r.second, iRow, 1, 1, 3);
        ++iRow;
    }

    m_pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pButtons->setObjectName(QStringLiteral("buttonBox"));
    pGrid->addWidget(m_pButtons, iRow, 0, 1, 4);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    QWidget *const kOrder[] = {m_pCall,     m_pLocation, m_pContest, m_pFormat,    m_pSntName, m_pDomain,
                               m_pAssisted, m_pOperator, m_pBand,    m_pStation,   m_pMode,    m_pTransmitter,
                               m_pPower,    m_pOverlay,  m_pTime,    m_pYes,       m_pNo,      m_pScore,
                               m_pName,     m_pAddress,  m_pEmail,   m_pOperators, m_pClub,    m_pSoapBox};
    // Each call links one neighbouring pair, so the chain must be set from front to back; starting
    // at 1 gives every step a predecessor.
    for (size_t k = 1; k < sizeof kOrder / sizeof kOrder[0]; ++k)
        setTabOrder(kOrder[k - 1], kOrder[k]);
}

// Can be called again, because each list is cleared first, but that resets every combo box to its
// first item. Those first items are also the starting choice wherever setInitialValues() selects
// nothing, for example "ALL" for the band.
void CabrilloDlg::fillLists()
{
    const QPair<QComboBox *, const char *> kLists[] = {
        {m_pContest, kContests},
        {m_pFormat, kFormats},
        {m_pOperator, "SINGLE-OP;MULTI-OP;CHECKLOG;"},
        {m_pBand, "ALL;160M;80M;40M;20M;15M;10M;LIMITED;"},
        {m_pPower, "HIGH;LOW;QRP;"},
        {m_pMode, "CW;FM;MIXED;RTTY;SSB;"},
        {m_pAssisted, "ASSISTED;NON-ASSISTED;"},
        {m_pStation, "FIXED;MOBILE;PORTABLE;ROVER;ROVER-LIMITED;ROVER-UNLIMITED;EXPEDITION;HQ;SCHOOL;"},
        {m_pTime, "6-HOURS;12-HOURS;24-HOURS;"},
        {m_pTransmitter, "ONE;TWO;LIMITED;UNLIMITED;SWL;"},
        {m_pOverlay, "CLASSIC;ROOKIE;TB-WIRES;NOVICE-TECH;OVER-50;"},
    };
    for (const auto &l : kLists) {
        l.first->clear();
        l.first->addItems(splitLiteral(l.second));
    }
}

void CabrilloDlg::setInitialValues()
{
    QString stCall = m_contest.YourCall();
    QString stName = m_contest.MyName();
    if (stCall.isEmpty() || stName.isEmpty()) {
        // The personal data is loaded only when the contest lacks the call or the name, and it
        // fills only the gap: a contest with a call but no name keeps its own call.
        const PersonalData personal;
        if (stCall.isEmpty())
            stCall = personal.call;
        if (stName.isEmpty())
            stName = personal.name;
    }
    m_pCall->setText(stCall);
    m_pName->setText(stName);
    m_pLocation->setText(m_contest.MyLocator());
    // A power text that is not exactly one of the list's items leaves the first one, "HIGH",
    // selected.
    selectText(m_pPower, m_contest.TransiverPower());
    m_pYes->setChecked(true);
    // Index 1 is "NON-ASSISTED" in the list from fillLists(); a change of that list's order
    // changes this default.
    m_pAssisted->setCurrentIndex(1);
    m_pOverlay->setCurrentIndex(m_pOverlay->count() - 1);
    m_pScore->setValue(0);
}

QString CabrilloDlg::settingsFile()
{
    return QDir(cabrilloDir()).filePath(QStringLiteral("cabrilloSettings.json"));
}

void CabrilloDlg::readSettings()
{
    QFile file(settingsFile());
    // No file, or one that cannot be opened, keeps the initial values and leaves m_bBrokenFile
    // false, so the destructor may write a new one.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // The document is null after a parse error. Valid JSON whose root is an array is refused here
    // too, although the parser then reports no error.
    if (!doc.isObject()) {
        m_bBrokenFile = true;
        qCWarning(lcCabrillo) << "settings file not read:" << file.fileName() << error.errorString();
        return;
    }
    const QJsonObject o = doc.object();
    // An absent key or a value that is not a string gives an empty text. The effect depends on the
    // field: text fields are cleared, combo boxes keep their choice, the certificate becomes NO
    // and the score 0.
    auto text = [&o](const char *szKey) { return o.value(QLatin1String(szKey)).toString(); };
    m_pLocation->setText(text("Location"));
    m_pCall->setText(text("Call"));
    m_pSntName->setText(text("SntName"));
    m_pDomain->setText(text("Domain"));
    const QPair<QComboBox *, const char *> kCombos[] = {
        {m_pContest, "Contest"}, {m_pAssisted, "Assisted"},       {m_pBand, "Band"},       {m_pPower, "Power"},
        {m_pMode, "Mode"},       {m_pOperator, "Operator"},       {m_pStation, "Station"}, {m_pFormat, "Format"},
        {m_pTime, "Time"},       {m_pTransmitter, "Transmitter"}, {m_pOverlay, "Overlay"},
    };
    for (const auto &c : kCombos)
        selectText(c.first, text(c.second));
    (text("Certificate") == QLatin1String("YES") ? m_pYes : m_pNo)->setChecked(true);
    // toInt() gives 0 for a text that is not a number, and the spin box limits the result to its
    // own range.
    m_pScore->setValue(text("Score").toInt());
    m_pClub->setText(text("Club"));
    m_pName->setText(text("Name"));
    m_pEmail->setText(text("Email"));
    m_pAddress->setPlainText(text("Address"));
    m_pOperators->setText(text("Operators"));
    m_pSoapBox->setPlainText(text("Soap"));
}

// The keys must match those in readSettings(), including the short "Soap". Combo boxes are stored
// by text, so a reordered list does not shift a saved choice.
void CabrilloDlg::saveSettings()
{
    QJsonObject o;
    o.insert(QStringLiteral("Location"), m_pLocation->text());
    o.insert(QStringLiteral("Call"), m_pCall->text());
    o.insert(QStringLiteral("SntName"), m_pSntName->text());
    o.insert(QStringLiteral("Domain"), m_pDomain->text());
    o.insert(QStringLiteral("Contest"), m_pContest->currentText());
    o.insert(QStringLiteral("Assisted"), m_pAssisted->currentText());
    o.insert(QStringLiteral("Band"), m_pBand->currentText());
    o.insert(QStringLiteral("Power"), m_pPower->currentText());
    o.insert(QStringLiteral("Mode"), m_pMode->currentText());
    o.insert(QStringLiteral("Operator"), m_pOperator->currentText());
    o.insert(QStringLiteral("Station"), m_pStation->currentText());
    o.insert(QStringLiteral("Format"), m_pFormat->currentText());
    o.insert(QStringLiteral("Time"), m_pTime->currentText());
    o.insert(QStringLiteral("Transmitter"), m_pTransmitter->currentText());
    o.insert(QStringLiteral("Overlay"), m_pOverlay->currentText());
    o.insert(QStringLiteral("Certificate"), m_pYes->isChecked() ? QStringLiteral("YES") : QStringLiteral("NO"));
    // Stored as a string because the reader takes strings only; a JSON number would come back as
    // an empty text and so as 0.
    o.insert(QStringLiteral("Score"), QString::number(m_pScore->value()));
    o.insert(QStringLiteral("Club"), m_pClub->text());
    o.insert(QStringLiteral("Name"), m_pName->text());
    o.insert(QStringLiteral("Email"), m_pEmail->text());
    o.insert(QStringLiteral("Address"), m_pAddress->toPlainText());
    o.insert(QStringLiteral("Operators"), m_pOperators->text());
    o.insert(QStringLiteral("Soap"), m_pSoapBox->toPlainText());
    QSaveFile file(settingsFile());
    // The folder must exist before the file is opened. QSaveFile writes to a temporary file and
    // replaces the target only in commit(), so a failure at any of these steps keeps the previous
    // settings. The failure is only logged.
    if (!QDir().mkpath(cabrilloDir()) || !file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(o).toJson(QJsonDocument::Indented)) < 0 || !file.commit())
        qCDebug(lcCabrillo) << "settings file not written:" << file.fileName() << file.errorString();
}

SCabrilloSettings CabrilloDlg::settings() const
{
    SCabrilloSettings s;
    s.stCall = m_pCall->text();
    s.stLocation = m_pLocation->text();
    s.stContest = m_pContest->currentText();
    s.stAssisted = m_pAssisted->currentText();
    s.stBand = m_pBand->currentText();
    s.stPower = m_pPower->currentText();
    s.stMode = m_pMode->currentText();
    s.stOperator = m_pOperator->currentText();
    s.stStation = m_pStation->currentText();
    s.stTime = m_pTime->currentText();
    s.stTransmitter = m_pTransmitter->currentText();
    s.stOverlay = m_pOverlay->currentText();
    s.bCertificate = m_pYes->isChecked();
    s.iScore = m_pScore->value();
    s.stClub = m_pClub->text();
    s.stName = m_pName->text();
    s.stEmail = m_pEmail->text();
    s.stAddress = m_pAddress->toPlainText();
    s.stOperators = m_pOperators->text();
    s.stSoapbox = m_pSoapBox->toPlainText();
    // The index, not the text, since the writer selects its layout by number.
    s.iFormat = m_pFormat->currentIndex();
    s.stSntName = m_pSntName->text();
    s.stDomain = m_pDomain->text();
    return s;
}

QString CabrilloDlg::headerText()
{
    m_writer.m_settings = settings();
    return m_writer.headerText();
}

// Gives the line for a single QSO. A running export does not pass through here: the writer calls
// its own qsoLine() with the settings copied when the export began.
QString CabrilloDlg::qsoLine(const QsoData &qso)
{
    m_writer.m_settings = settings(); // the format is taken from the form for every line
    return m_writer.qsoLine(qso);
}

QString CabrilloDlg::askState()
{
    m_writer.m_settings = settings();
    return m_writer.askState();
}

// The writer calls this through m_fnAskState when it first needs the state. An empty return is an
// answer as well: the writer remembers it and does not ask again during that export.
QString CabrilloDlg::promptState()
{
    CInputStringDialog dlg(tr("Input"), tr("Enter your state abbreviation"), QString(), this);
    dlg.setObjectName(QStringLiteral("stateInput"));
    dlg.setUpperCase(true);
    if (!UserPrompt::instance()->runDialog(&dlg) || dlg.result() != QDialog::Accepted)
        return QString();
    return dlg.text();
}

bool CabrilloDlg::exportCabrillo(const QString &stFileName, const QString &stCriteria)
{
    m_writer.m_settings = settings();
    // Lives on the stack for the length of the export and belongs to this dialog's parent, not to
    // the form itself.
    CabrilloProgress progress(parentWidget());
    m_writer.m_pProgress = &progress;
    const bool bWritten = m_writer.writeFile(stFileName, stCriteria);
    // The writer outlives the local progress object, so the pointer must be cleared before this
    // function returns.
    m_writer.m_pProgress = nullptr;
    return bWritten;
}

bool CabrilloDlg::confirmHeader()
{
    const bool bOk = UserPrompt::instance()->runDialog(this);
    // Copies the prompt's answer into the dialog's result, which the destructor tests to decide
    // whether a broken settings file may be replaced.
    setResult(bOk ? QDialog::Accepted : QDialog::Rejected);
    return bOk;
}

// The call from the contest settings, not the one edited in the form.
QString CabrilloDlg::contestCall() const
{
    return m_contest.YourCall();
}

// Entry point for callers that hold only the header interface; the last argument is ignored.
bool CabrilloDlg::exportCabrillo(const QString &stFileName, const QString &stCriteria, int)
{
    return exportCabrillo(stFileName, stCriteria);
}
