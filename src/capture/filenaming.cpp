#include "capture/filenaming.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

bool EndsInSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator());
}

// The number in front of ".ext" in a name that begins with the prefix: the run of digits before the
// extension (six of them for our own names, more once a counter passes 999999), or -1.
qint64 NumberInName(const QString &name, const QString &prefix, const QString &dotExtension)
{
    if (!name.startsWith(prefix) || !name.endsWith(dotExtension, Qt::CaseInsensitive))
        return -1;
    const qsizetype end = name.size() - dotExtension.size();
    qsizetype begin = end;
    while (begin > prefix.size() && name.at(begin - 1).isDigit() && end - begin < 18)
        --begin;
    if (begin == end)
        return -1;
    return QStringView(name).mid(begin, end - begin).toLongLong();
}

} // namespace

qint64 TFileNumbering::LargestNumberInFolder(const QString &folder, const QString &prefix,
                                             const QString &dotExtension) const
{
    // A stem holds every digit before the extension, so a prefix that ends in a digit is looked up in the
    // folder itself (ours end in "_").
    const auto listing = m_noted.constFind(QDir::cleanPath(folder));
    if (listing != m_noted.cend() && !(!prefix.isEmpty() && prefix.back().isDigit())) {
        qint64 largest = 0;
        for (const TStem &stem : *listing)
            if (stem.Stem.startsWith(prefix) && stem.DotExtension == dotExtension.toLower())
                largest = qMax(largest, stem.Largest);
        return largest;
    }
    // Unsorted and without a list: a folder of a few busy days holds a hundred thousand names.
    qint64 largest = 0;
    QDirIterator names(folder.isEmpty() ? QStringLiteral(".") : folder, QDir::Files | QDir::Hidden | QDir::System);
    while (names.hasNext())
        largest = qMax(largest, NumberInName(names.nextFileInfo().fileName(), prefix, dotExtension));
    return largest;
}

QString TFileNumbering::Next(const QString &folder, const QString &prefix, const QString &extension)
{
    const QString dotExtension = QLatin1Char('.') + extension;
    QString head = folder;
    if (!head.isEmpty() && !EndsInSeparator(head))
        head += QLatin1Char('/');
    head += prefix;

    const QString key = QDir::cleanPath(folder) + QLatin1Char('\n') + prefix + QLatin1Char('\n') + extension.toLower();
    QMutexLocker locker(&m_lock);
    auto found = m_lastNumbers.find(key);
    if (found == m_lastNumbers.end())
        found = m_lastNumbers.insert(key, LargestNumberInFolder(folder, prefix, dotExtension));
    QString name;
    do {
        ++found.value();
        name = head + QStringLiteral("%1").arg(found.value(), 6, 10, QLatin1Char('0')) + dotExtension;
    } while (QFileInfo::exists(name));
    return name;
}

void TFileNumbering::NoteFolderListing(const QString &folder, const QStringList &names)
{
    QHash<QString, TStem> stems; // stem \n extension
    for (const QString &name : names) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0)
            continue;
        qsizetype begin = dot;
        while (begin > 0 && name.at(begin - 1).isDigit() && dot - begin < 18)
            --begin;
        if (begin == dot)
            continue;
        const QString extension = name.mid(dot).toLower();
        TStem &stem = stems[name.left(begin) + QLatin1Char('\n') + extension];
        stem.Stem = name.left(begin);
        stem.DotExtension = extension;
        stem.Largest = qMax(stem.Largest, QStringView(name).mid(begin, dot - begin).toLongLong());
    }
    QMutexLocker locker(&m_lock);
    m_noted.insert(QDir::cleanPath(folder), stems.values());
}
