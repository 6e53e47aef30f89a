/*
 * Encodes stills to JPEG or BMP and writes them in place of the target file. The same work serves
 * direct callers (WriteStillFile) and the queued writer, whose worker thread owns a single JPEG
 * encoder. TStillWriter counts waiting stills on its own thread, posts each one to the worker, and
 * gets the result back through a queued call that also lowers the count.
 */
#include "capture/stillwriter.h"

#include "capture/jpegencoder.h"
#include "core/safefile.h"

#include <QBuffer>

bool WriteStillFile(TJpegEncoder &encoder, const QImage &image, bool jpeg, int quality, const QString &fileName,
                    QString &error)
{
    if (jpeg) {
        if (encoder.EncodeToFile(image, quality, fileName))
            return true;
        error = encoder.LastError();
        return false;
    }
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    // The BMP is encoded into memory first, so the file is only replaced once the whole picture
    // exists.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP")) {
        error = QStringLiteral("the picture cannot be converted");
        return false;
    }
    return ReplaceFileContent(fileName, bitmap, &error);
}

// The encoding and writing, on the writer's thread; one encoder serves every still.
class TStillWriterWorker : public QObject
{
public:
    TStillWriter::TResult Write(const QImage &image, bool jpeg, int quality, const QString &fileName)
    {
        TStillWriter::TResult result;
        result.FileName = fileName;
        result.Written = WriteStillFile(m_encoder, image, jpeg, quality, fileName, result.Error);
        return result;
    }

private:
    TJpegEncoder m_encoder;
};

TStillWriter::TStillWriter(std::function<void(const TResult &)> done, QObject *parent)
    : QObject(parent), m_done(std::move(done)), m_worker(QStringLiteral("stills"))
{
}

// The worker goes after the stills asked for: they are written first.
TStillWriter::~TStillWriter() = default;

bool TStillWriter::Write(const QImage &image, bool jpeg, int quality, const QString &fileName, int tag)
{
    // The count only drops when a result is delivered, so a still stays counted from Write until
    // its callback runs.
    if (m_waiting >= MaxWaiting)
        return false;
    ++m_waiting;
    // The image is captured by value, so the caller may reuse its own picture at once.
    m_worker.Post([self = this, image, jpeg, quality, fileName, tag](TStillWriterWorker &worker) {
        TResult result = worker.Write(image, jpeg, quality, fileName);
        result.Tag = tag;
        // Back on the writer's own thread; not delivered once the writer is gone.
        QMetaObject::invokeMethod(
            self,
            [self, result] {
                // The count is lowered on the writer's thread, the same thread where Write raises
                // it.
                --self->m_waiting;
                if (self->m_done)
                    self->m_done(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}
