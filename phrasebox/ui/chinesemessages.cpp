/*
 * Gives Chinese wording to the English messages of the core, the example database, the SQLite
 * layer, Qt's SQLite driver and the recording code, acting as a QTranslator. The constant table of
 * context, English and Chinese triples is turned into a hash on the first translate call and
 * reused for the life of the program. Each lookup builds the same context-plus-text key as the
 * hash. A text missing from the table gives a null string, which Qt takes as "no translation" and
 * so shows the English. Disambiguation and plural count play no part in the lookup.
 */
#include "phrasebox/ui/chinesemessages.h"

#include <QHash>

namespace phrasebox {

namespace {

// One row of the table: the translation context the text is asked in, the English source text, and
// its Chinese as a UTF-8 literal.
struct Said {
    const char* context;
    const char* english;
    const char* chinese;
};

// Every message the window can show from below, by the context it is asked in.
constexpr Said kSaid[] = {
    // phrasebox_core
    {"phrasebox", "Cannot read %1", "无法读取%1"},
    {"phrasebox", "No sentence of %1 lies within the %2 of %3",
     "歌词文件%1中没有一句在录音%3的长度（%2）以内"},
    {"phrasebox", "; line %1 [%2] is beyond the length of any recording",
     "；第%1行 [%2] 超出任何录音的长度"},
    {"phrasebox", "No root folder is set: the sound files cannot be checked",
     "没有设置语音根目录，无法检查语音文件"},
    {"phrasebox", "No lesson is numbered %1", "没有第%1课"},
    {"phrasebox", "Cannot create %1: %2", "无法创建%1：%2"},
    {"phrasebox", "Cannot open %1: %2", "无法打开%1：%2"},
    {"phrasebox", "The recording %1 lasts %2 s only", "录音%1只有%2秒长"},
    {"phrasebox", "The lesson table gives no number", "课文表给不出新课文的编号"},
    {"phrasebox", "The end must be 0 (to the end) or after the start",
     "结束须为0（播放到录音结尾）或在起始之后"},
    {"phrasebox", "The sentence is no longer stored", "该例句已不在例句库中"},
    {"phrasebox", "No such folder: %1", "文件夹不存在：%1"},
    {"phrasebox", "A lesson needs a name", "课文名不能为空"},
    // the example database
    {"examples", "%1 is not an example database: %2", "%1不是例句库：%2"},
    {"examples", "the file is empty", "文件是空的"},
    {"examples", "it is not an SQLite database", "它不是数据库文件"},
    {"examples", "it holds no table", "其中没有任何表"},
    {"examples", "it holds none of the tables longman, nce, book and maindir",
     "这是别的数据库，其中没有例句表"},
    {"examples", "its table %1 has no column %2", "其中的%1表缺少%2列"},
    {"examples", "Cannot open %1: %2", "无法打开%1：%2"},
    // the database layer
    {"sqlite", "The database is not open", "数据库没有打开"},
    {"sqlite", "Cannot read %1: %2", "无法读取%1：%2"},
    {"sqlite", "%1 is not a database", "%1不是数据库文件"},
    {"sqlite", "No such file: %1", "文件不存在：%1"},
    {"sqlite", "Cannot open %1", "无法打开%1"},
    {"sqlite", "The transaction has already been committed", "事务已经提交过了"},
    {"sqlite", "The database gives no schema version", "数据库没有给出结构版本"},
    {"sqlite", "The database has schema version %1; this program knows versions up to %2",
     "数据库的结构版本是%1，本程序只认识到版本%2"},
    {"sqlite", "Upgrading to schema version %1: %2", "升级到结构版本%1时出错：%2"},
    {"sqlite", ": ", "："},
    // SQLite's own words for its common failures
    {"sqlite", "database is locked", "数据库正被另一个程序写入"},
    {"sqlite", "database table is locked", "数据表被锁定"},
    {"sqlite", "attempt to write a readonly database", "数据库是只读的，不能写入"},
    {"sqlite", "disk I/O error", "磁盘读写出错"},
    {"sqlite", "database or disk is full", "数据库或磁盘已满"},
    {"sqlite", "file is not a database", "文件不是数据库"},
    {"sqlite", "database disk image is malformed", "数据库文件已损坏"},
    {"sqlite", "unable to open database file", "无法打开数据库文件"},
    {"sqlite", "out of memory", "内存不足"},
    // Qt's SQLite driver, also when Qt's own translations are not installed
    {"QSQLiteResult", "Unable to fetch row", "无法获取行"},
    {"QSQLiteResult", "Unable to execute statement", "无法执行语句"},
    {"QSQLiteResult", "Unable to bind parameters", "无法绑定参数"},
    {"QSQLiteResult", "Parameter count mismatch", "参数数目不匹配"},
    {"QSQLiteResult", "No query", "没有查询"},
    {"QSQLiteDriver", "Error opening database", "打开数据库出错"},
    {"QSQLiteDriver", "Unable to begin transaction", "无法开始事务"},
    {"QSQLiteDriver", "Unable to commit transaction", "无法提交事务"},
    {"QSQLiteDriver", "Unable to rollback transaction", "无法回滚事务"},
    // recordings
    {"encoder", "The WAV file cannot be read: %1", "WAV文件无法读取：%1"},
    {"encoder", "The WAV file gives no sampling rate: %1", "WAV文件没有给出采样率：%1"},
    {"encoder", "Cannot read %1", "无法读取%1"},
    {"encoder", "The length of the MP3 file is not known: %1", "无法得知MP3文件的长度：%1"},
    {"encoder", "No such file: %1", "文件不存在：%1"},
    {"encoder", "Not an MP3 or WAV recording: %1", "不是MP3或WAV录音：%1"},
    {"encoder", "No MPEG audio frame could be read in %1", "%1中读不到MPEG音频帧"},
};

// Joins context and text with a 0x04 byte that none of the texts contain, so "ab" + "c" and "a" +
// "bc" give different keys. The same English under two contexts, such as "Cannot read %1" under
// phrasebox and encoder, also stays two entries.
QByteArray key(const char* context, const char* english) {
    return QByteArray(context) + '\x04' + english;
}

} // namespace

QString ChineseMessages::translate(const char* context, const char* sourceText, const char*,
                                   int) const {
    // A function-local static, so the lambda fills the hash once, on the first call, and the
    // language makes that first initialisation thread-safe. QHash::insert replaces on a repeated
    // key, so a later row with the same context and English would win.
    static const QHash<QByteArray, QString> said = [] {
        QHash<QByteArray, QString> h;
        for (const Said& s : kSaid) {
            // The literals are UTF-8 source text, hence fromUtf8 rather than a Latin-1 conversion.
            h.insert(key(s.context, s.english), QString::fromUtf8(s.chinese));
        }
        return h;
    }();
    // A null context or source text gives a null string, which tells Qt to keep the original text.
    if (!context || !sourceText) {
        return {};
    }
    // value() returns a default, null QString for an unknown key, so unknown texts are left to Qt
    // as well.
    return said.value(key(context, sourceText));
}

} // namespace phrasebox
