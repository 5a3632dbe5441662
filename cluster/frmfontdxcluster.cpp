/*
 * Builds a settings page whose live preview is a table of five sample spots shown through the spot
 * table's own model. The constructor relabels the inherited controls, fills the preview and turns
 * the state colours on. From then on a change of the second text colour arrives in
 * secondTextColorChanged(), which hands it to the model and repaints the view.
 */
#include "cluster/frmfontdxcluster.h"

#include "cluster/kovdxdata.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

namespace {
struct SSampleSpot
{
    const char *call;
    double fq; // kHz
    int state;
    int source;
};
// Rows 1 and 4 come from the telnet and web sources, so the second text colour has rows to show on
// beside the three RBN ones. fillPreview() repeats the 5 as loop bound and modulus.
const SSampleSpot kSampleSpots[5] = {
    {"DL1ABC", 14006, DxQsoBefore, DxSourceRbn}, {"K1XYZ", 14032, DxNewQso, DxSourceTelnet},
    {"JA1AAA", 1831, DxNewMult, DxSourceRbn},    {"VK2BBB", 7070, DxNewQso, DxSourceRbn},
    {"PY3CCC", 7111, DxNewQso, DxSourceWeb},
};
} // namespace

CFrmFontDXClusert::CFrmFontDXClusert(QWidget *parent) : CFrmFontSettings(parent)
{
    setObjectName(QStringLiteral("CFrmFontDXClusert"));
    // These virtual functions are called here because the base constructor runs before this class
    // is built and would not reach its overrides.
    setupLabels();
    fillPreview();
    showStateColors(true);
}

CFrmFontDXClusert::~CFrmFontDXClusert()
{
    // The view goes with the base's widgets, after this model.
    m_pTableView->setModel(nullptr);
}

void CFrmFontDXClusert::setupLabels()
{
    m_pLblFont1->setText(tr("Font"));
    m_pLblFont2->hide();
    m_pBtnFont2->hide();
    m_pLblFontColor1->setText(tr("Text color"));
    m_pBtnFontColor1->setText(tr("Color"));
    m_pLblFontColor2->setText(tr("Not RBN spots"));
    m_pBtnFontColor2->setText(tr("Color"));
    m_pLblBackground1->setText(tr("Background"));
    m_pBtnBackColor1->setText(tr("Color"));
    m_pLblBackground2->setText(tr("Alternative"));
    m_pBtnBackColor2->setText(tr("Color"));
}

void CFrmFontDXClusert::fillPreview()
{
    m_pStack->setCurrentIndex(TableViewPage);
    m_model.setTextColor(m_secondTextColor);
    m_pTableView->setItemDelegate(new CBackgroundDelegate(m_pTableView));
    m_pTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTableView->setAlternatingRowColors(true);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 5; ++i) {
        CKovDxData spot;
        spot.setValid(true);
        spot.m_stCall = QLatin1String(kSampleSpots[i].call);
        spot.m_iFq = kSampleSpots[i].fq;
        spot.m_timeUTC = now;
        spot.m_stCountry = QStringLiteral("Sample country");
        CDxSpotterData spotter;
        // The next sample's call serves as the spotter, and the modulo wraps the last row: for i =
        // 4, (4 + 1) % 5 = 0 gives DL1ABC.
        spotter.m_stCallSpotter = QLatin1String(kSampleSpots[(i + 1) % 5].call);
        spotter.m_stInfo = QStringLiteral("Some info");
        spotter.m_iCount = 1;
        spot.addSpotter(spotter);
        spot.m_dxQSOState = kSampleSpots[i].state;
        spot.m_dxQSOSource = kSampleSpots[i].source;
        m_model.appendSpot(spot);
    }
    m_pTableView->setModel(&m_model);
}

void CFrmFontDXClusert::secondTextColorChanged()
{
    m_model.setTextColor(m_secondTextColor);
    // The view draws its rows on the viewport, so that is the widget to repaint.
    m_pTableView->viewport()->update();
}

void CFrmFontDXClusert::slotBtnDlgFontColorClicked2()
{
    // The base picker sets the colour, which the preview follows.
    CFrmFontSettings::slotBtnDlgFontColorClicked2();
}
