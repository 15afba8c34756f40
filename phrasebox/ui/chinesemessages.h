#pragma once

#include <QTranslator>

namespace phrasebox {

// The example manager's window is Chinese; what its core and the layers below
// report (failures of sample.db, recordings, lyric and example files) is
// written in English for lexiphon-cli. Installed by the window, this
// translator gives those messages in Chinese; texts it does not know stay as
// they are.
class ChineseMessages : public QTranslator {
  public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
};

} // namespace phrasebox
