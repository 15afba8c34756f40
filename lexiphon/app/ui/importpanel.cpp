/*
 * Builds the panel that covers the window during a word import and hands out the callbacks an
 * import drives it with. started clears and shows it above its siblings, status and storing set
 * the two labels, yield runs pending events between entries, and finished hides it again.
 */
#include "lexiphon/app/ui/importpanel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

WordImportPanel::WordImportPanel(QWidget* parent) : QGroupBox(QStringLiteral("单词导入"), parent) {
    setObjectName("ImportPanel");
    // The panel hides what lies beneath it; the window disables that meanwhile.
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);

    Label16 = new QLabel(QStringLiteral("正在导入单词，请稍候......"), this);
    Label16->setObjectName("Label16");
    Label18 = new QLabel(this);
    Label18->setObjectName("Label18");
    Label18->setAlignment(Qt::AlignCenter);
    Label18->setWordWrap(true);
    QFont big(QStringLiteral("Times New Roman"));
    big.setPointSize(18);
    Label18->setFont(big);
    ProgressBar3 = new QProgressBar(this);
    ProgressBar3->setObjectName("ProgressBar3");
    // The bar stays hidden through the import itself, and started hides it again at the start of
    // each import.
    ProgressBar3->hide();

    // The four equal stretches give the three items equal gaps, so the group sits centred at any
    // panel height.
    layout->addStretch(1);
    layout->addWidget(Label16);
    layout->addStretch(1);
    layout->addWidget(Label18);
    layout->addStretch(1);
    layout->addWidget(ProgressBar3);
    layout->addStretch(1);
}

ImportObserver WordImportPanel::observer() {
    ImportObserver o;
    o.started = [this] {
        ProgressBar3->hide();
        Label18->clear();
        show();
        raise();
    };
    o.status = [this](const QString& text) { Label16->setText(text); };
    o.storing = [this](const QString& word) { Label18->setText(word); };
    // Without this the labels would only repaint when the import returns to the event loop, so the
    // word being stored would never show.
    o.yield = [] { QCoreApplication::processEvents(); };
    o.finished = [this] { hide(); };
    return o;
}
