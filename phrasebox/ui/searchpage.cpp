// The search page: the sentences of every lesson that fit the typed words,
// with the match degree of the example search.
#include "phrasebox/ui/phraseboxwindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace phrasebox {

// Builds the search row and the result table. Enter in the text field runs the search, and the
// "查找" and "播放" buttons are connected by name in connectActions. Fuzzy matching starts switched
// on.
QWidget* PhraseBoxWindow::buildSearchPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("单词或词组："), page));
    searchText_ = new QLineEdit(page);
    searchText_->setObjectName(QStringLiteral("SearchText"));
    row->addWidget(searchText_, 1);
    fuzzy_ = new QCheckBox(QStringLiteral("模糊匹配"), page);
    fuzzy_->setObjectName(QStringLiteral("Fuzzy"));
    fuzzy_->setChecked(true);
    row->addWidget(fuzzy_);
    auto* search = new QPushButton(QStringLiteral("查找"), page);
    search->setObjectName(QStringLiteral("Search"));
    row->addWidget(search);
    auto* play = new QPushButton(QStringLiteral("播放"), page);
    play->setObjectName(QStringLiteral("PlayFound"));
    row->addWidget(play);
    layout->addLayout(row);

    found_ = table(page, "FoundList",
                   {QStringLiteral("匹配度"), QStringLiteral("课文"), QStringLiteral("起始(秒)"),
                    QStringLiteral("结束(秒)"), QStringLiteral("例句")});
    // Results are read-only: rows are only chosen and played, never stored back.
    found_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    found_->setColumnWidth(0, 56);
    found_->setColumnWidth(1, 120);
    found_->setColumnWidth(2, 64);
    found_->setColumnWidth(3, 64);
    layout->addWidget(found_, 1);
    connect(searchText_, &QLineEdit::returnPressed, this, &PhraseBoxWindow::runSearch);
    return page;
}

void PhraseBoxWindow::runSearch() {
    // Emptied first, so blank text or a failed search leaves an empty table.
    found_->setRowCount(0);
    const QString text = searchText_->text().trimmed();
    if (text.isEmpty()) {
        return;
    }
    examples::MatchOptions options;
    options.fuzzySearch = fuzzy_->isChecked();
    // The one checkbox drives both fuzzy options of the example search.
    options.phraseAutoFuzzy = fuzzy_->isChecked();
    const Result<QList<FoundSentence>> found = store_.search(text, options);
    if (!check(found ? Status::success() : Status(Failure{found.error()}),
               QStringLiteral("无法查找例句。"))) {
        return;
    }
    for (const FoundSentence& f : *found) {
        const int row = found_->rowCount();
        found_->insertRow(row);
        auto* degree = new QTableWidgetItem();
        // Stored as display data rather than text, so the cell holds the degree as a number.
        degree->setData(Qt::DisplayRole, f.degree);
        found_->setItem(row, 0, degree);
        found_->setItem(row, 1, new QTableWidgetItem(f.lesson));
        auto* start = new QTableWidgetItem(QString::number(f.sentence.row.starttime));
        // Kept with UserRole + 1 on the start cell, as in the sentence table, so playSentence
        // reads both tables with start column 2 here.
        start->setData(Qt::UserRole + 1, f.sentence.row.file);
        found_->setItem(row, 2, start);
        found_->setItem(row, 3, new QTableWidgetItem(QString::number(f.sentence.row.endtime)));
        found_->setItem(row, 4, new QTableWidgetItem(f.sentence.row.sentence));
    }
    // Set only after a successful search; a failed one returns earlier and leaves the status text
    // as it was.
    status_->setText(QStringLiteral("找到%1个例句").arg(found->size()));
}

} // namespace phrasebox
