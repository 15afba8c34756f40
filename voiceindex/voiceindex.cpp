/*
 * Parses index text into sections and looks entries up by folded section name and key. classify
 * turns one line into a header, an entry or neither. parse walks the lines, opening a Section at
 * each header and appending entries to the current one. Two hashes record where the first section
 * of a name and the first entry of a key sit. Lookups trim and fold their arguments and go through
 * sectionNamed, so they only see the first section of a name and the first entry of a key.
 */
#include "voiceindex/voiceindex.h"

#include "platform/textcodec/textcodec.h"
#include "voiceindex/profileline.h"

namespace voiceindex::detail {

// A header needs a leading "[" and a "]" after it; anything after the "]" is ignored, so "[word]
// x" names section "word". A "[" line without "]" falls through and becomes an entry if it has
// "=": "[a=b" gives key "[a". Lines with neither are Other. Example: "  key = v=w " gives key
// "key" and value "v=w".
ProfileLine classify(QStringView line) {
    const QStringView t = line.trimmed();
    ProfileLine out;
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close > 0) {
            out.kind = ProfileLine::Header;
            out.name = t.mid(1, close - 1).trimmed().toString();
            return out;
        }
    }
    const qsizetype eq = t.indexOf(u'=');
    if (eq >= 0) {
        out.kind = ProfileLine::Entry;
        out.name = t.left(eq).trimmed().toString();
        out.value = t.mid(eq + 1).trimmed().toString();
    }
    return out;
}

} // namespace voiceindex::detail

using voiceindex::detail::ProfileLine;

VoiceIndex VoiceIndex::parse(const QString& text) {
    VoiceIndex index;
    // Null until the first header, so entries before it are dropped.
    Section* current = nullptr;
    for (const QString& raw : textcodec::splitLines(text)) {
        ProfileLine line = voiceindex::detail::classify(raw);
        if (line.kind == ProfileLine::Header) {
            // current is reset at every header; openSection appends to sections_, which can move
            // earlier sections, so no older pointer is kept.
            current = &index.openSection(line.name);
        } else if (line.kind == ProfileLine::Entry && current != nullptr) {
            QString folded = line.name.toCaseFolded();
            // Only the first entry of a key is indexed; later ones are still stored, so keys lists
            // them.
            if (!current->first.contains(folded)) {
                current->first.insert(std::move(folded), current->entries.size());
            }
            current->entries.append({std::move(line.name), std::move(line.value)});
        }
    }
    return index;
}

VoiceIndex VoiceIndex::load(const QString& path, bool* readable) {
    QString text;
    const bool ok = textcodec::readTextFile(path, &text);
    if (readable != nullptr) {
        *readable = ok;
    }
    return ok ? parse(text) : VoiceIndex();
}

// Every header gets its own Section, but the hash keeps pointing at the first one of the name.
// Entries under a repeated header are therefore stored, yet neither find nor keys reaches them.
VoiceIndex::Section& VoiceIndex::openSection(const QString& name) {
    const QString folded = name.toCaseFolded();
    if (!sectionIndex_.contains(folded)) {
        sectionIndex_.insert(folded, sections_.size());
    }
    sections_.append(Section{name, {}, {}});
    return sections_.last();
}

const VoiceIndex::Section* VoiceIndex::sectionNamed(const QString& name) const {
    // Stored names are already trimmed by classify, so only the query needs trimming before
    // folding.
    const auto it = sectionIndex_.constFind(name.trimmed().toCaseFolded());
    return it == sectionIndex_.cend() ? nullptr : &sections_.at(*it);
}

std::optional<QString> VoiceIndex::find(const QString& section, const QString& key) const {
    const Section* s = sectionNamed(section);
    if (s == nullptr) {
        return std::nullopt;
    }
    const auto it = s->first.constFind(key.trimmed().toCaseFolded());
    if (it == s->first.cend()) {
        return std::nullopt;
    }
    return s->entries.at(*it).value;
}

QString VoiceIndex::value(const QString& section, const QString& key) const {
    return find(section, key).value_or(QString());
}

bool VoiceIndex::hasSection(const QString& section) const {
    return sectionNamed(section) != nullptr;
}

QStringList VoiceIndex::sectionNames() const {
    QStringList names;
    names.reserve(sections_.size());
    for (const Section& s : sections_) {
        names << s.name;
    }
    return names;
}

QStringList VoiceIndex::keys(const QString& section) const {
    QStringList out;
    if (const Section* s = sectionNamed(section)) {
        out.reserve(s->entries.size());
        for (const Entry& e : s->entries) {
            out << e.key;
        }
    }
    return out;
}
