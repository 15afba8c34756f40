#pragma once

#include <QTranslator>

// The main window is Chinese; the example database says why a sample.db
// cannot be used in English, for lexiphon-cli. Installed by the window while
// it lives, this translator gives those reasons in Chinese; texts it does not
// know stay as they are.
class ExampleDbMessages : public QTranslator {
  public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
};
