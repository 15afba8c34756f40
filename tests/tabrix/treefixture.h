#pragma once

#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A small tree of recordings made by the test: a name ending in "/" is a
// folder, anything else a file of 1536 bytes.
class RecordingTree : public ::testing::Test {
  protected:
    static constexpr int kFileSize = 1536;

    QString root() const { return dir_.filePath("voice"); }
    QString indexPath() const { return dir_.filePath("word.idx"); }

    void makeTree(const QStringList& entries) const {
        QDir().mkpath(root());
        for (const QString& e : entries) {
            const QString path = root() + "/" + e;
            if (e.endsWith('/')) {
                QDir().mkpath(path);
                continue;
            }
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(kFileSize, 'x'));
        }
    }

    QByteArray indexBytes() const { return fileContents(indexPath()); }

    QTemporaryDir dir_;
};
