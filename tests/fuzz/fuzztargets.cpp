/*
 * Fuzz targets, each pairing a name with a function that feeds arbitrary bytes to one decoder and
 * a function that builds seed inputs for it. The decoders cover the camera list, settings, the
 * translation table, the MJPEG stream parser with the JPEG decoder behind it, the JPEG decoder
 * alone, and the SMS gateway replies. Require turns a broken invariant into an abort. Targets
 * holds the fixed list in a function-local static, and FindTarget looks a target up by name. Seed
 * builders that need files or services create their own temporary state.
 */
#include "fuzztargets.h"
#include "testpaths.h"

#include "capture/jpegdecoder.h"
#include "capture/jpegencoder.h"
#include "capture/mjpegparser.h"
#include "core/camerafile.h"
#include "core/main.h"
#include "core/services.h"
#include "core/settingsfile.h"
#include "core/translation.h"
#include "gatewayanswers.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <set>
#include <utility>

namespace fuzz {
namespace {

// A fuzzed invariant that does not hold: abort, so that libFuzzer keeps the input.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// A grid that grows by rows when full.
struct TGridHost : ICameraListHost
{
    // The grid starts at 2 x 2. taken holds the cells already given to cameras.
    int columns = 2, rows = 2;
    std::set<std::pair<int, int>> taken;

    int GridColumns() const override { return columns; }
    int GridRows() const override { return rows; }
    // A size of 0 x 0 is taken as a request for one more row, which keeps the cameras already
    // placed. Any other size replaces the grid and forgets all taken cells.
    void RealignGrid(int cols, int rowCount) override
    {
        Require(cols >= 0 && rowCount >= 0 && cols <= MaxGridSide && rowCount <= MaxGridSide);
        if (cols == 0 && rowCount == 0) {
            ++rows;
            return;
        }
        columns = cols, rows = rowCount;
        taken.clear();
    }
    bool IsCellFree(int col, int row) const override { return !taken.count({col, row}); }
    bool FirstFreeCell(int &col, int &row) const override
    {
        for (row = 0; row < rows; ++row)
            for (col = 0; col < columns; ++col)
                if (IsCellFree(col, row))
                    return true;
        return false;
    }
    void CreateCamera(TCamera &, int col, int row) override
    {
        // -1 is accepted for the column and the row, but both must be below the current grid size.
        Require(col >= -1 && row >= -1 && col < columns && row < rows);
        taken.insert({col, row});
    }
    // Always reports that the camera has no cell, with both coordinates -1.
    bool CameraCell(const TCamera &, int &col, int &row) const override { return col = row = -1, false; }
};

void CameraList(QByteArrayView data)
{
    // The services live only for this call, so the decoded cameras are released when it returns.
    TServices services;  // the decoded cameras go with it
    TGridHost host;
    DecodeCameraList(data.toByteArray(), host);
}

QList<QByteArray> CameraListSeeds()
{
    QTemporaryDir dir;
    TServices services;
    // The data folder points at the temporary folder before the cameras are saved, so the saved
    // camera file is created there.
    App().DataFolder = dir.path();
    for (int k = 0; k < 3; ++k) {
        auto camera = std::make_unique<TCamera>();
        camera->CustomTitle = QStringLiteral("Camera %1").arg(k);
        camera->ipcam_IP = QStringLiteral("127.0.0.%1").arg(k + 1);
        // Cameras get 0, 1 and 2 extra dates, so the seed holds lists of different lengths.
        camera->scheduler_AdditionalDates.resize(k);
        App().Cameras.push_back(std::move(camera));
    }
    TGridHost host;
    SaveCameras(host);
    QFile file(CameraFilePath());
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Seeds are the whole saved file and its first 16 bytes as a truncated form; both are empty
    // when the file cannot be read.
    return {content, content.left(16)};
}

void Settings(QByteArrayView data)
{
    TGlobalSettings settings;
    DecodeSettings(data.toByteArray(), settings);
}

QList<QByteArray> SettingsSeeds()
{
    TGlobalSettings settings;
    settings.OutputFolderForVideosAndSnapshots = QStringLiteral("/home/user/Видео");
    settings.SMS_Username = QStringLiteral("user");
    // One seed has a non-ASCII path and a user name; the other has default values.
    return {EncodeSettings(settings), EncodeSettings(TGlobalSettings())};
}

void Translation(QByteArrayView data)
{
    const TTranslationTable table = TTranslationTable::Parse(data.toByteArray());
    // An empty table has nothing to look up. Otherwise both counts must be positive, and the last
    // phrase is translated into the last language.
    if (table.IsEmpty())
        return;
    Require(table.LanguageCount() > 0 && table.PhraseCount() > 0);
    table.Translate(table.Phrase(0, table.PhraseCount() - 1), table.LanguageCount() - 1);
}

QList<QByteArray> TranslationSeeds()
{
    QFile file(SourceTreeFile(QStringLiteral("data/transl.dt")));
    // Only the first 2000 bytes are read. The other seeds are a minimal two-language table with
    // CRLF breaks and a one-language table with a byte order mark.
    const QByteArray table = file.open(QIODevice::ReadOnly) ? file.read(2000) : QByteArray();
    return {table, QByteArray("2\r\nEnglish\r\nDeutsch\r\nYes\r\nJa\r\n"), QByteArray("\xEF\xBB\xBF" "1\nEnglish\n")};
}

QByteArray SmallJpeg(int width, int height, int quality)
{
    // A gradient pattern gives the encoder detail to compress.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7, y * 5, (x ^ y) * 3));
    TJpegEncoder encoder;
    // Empty when encoding fails.
    return encoder.Encode(image, quality) ? encoder.Data().toByteArray() : QByteArray();
}

// The first byte chooses the declared boundary (or none), the second the size of the reads; every part
// found goes through the decoder, as in a running camera.
void MjpegStream(QByteArrayView data)
{
    // The empty entry means no declared boundary; the quoted entry tries a boundary written with
    // quotes and dashes.
    static const QByteArray boundaries[] = {"", "frame", "\"--frame\"", "ffmpeg", "x"};
    if (data.size() < 2)
        return;
    TMjpegParser parser(boundaries[uchar(data[0]) % std::size(boundaries)]);
    // (byte % 64) * 97 + 1 gives reads of 1 to 6112 bytes. For example, 0x05 gives 486, and 0x40
    // gives 1.
    const qsizetype chunk = 1 + uchar(data[1]) % 64 * 97;
    data = data.sliced(2);
    TJpegDecoder decoder;
    const auto pool = TFrameBufferPool::Create();
    for (qsizetype at = 0; at < data.size(); at += chunk) {
        // The last piece is shorter when the data does not divide evenly into chunks.
        parser.Feed(data.sliced(at, std::min(chunk, data.size() - at)), [&](QByteArrayView part) {
            Require(part.size() <= TMjpegParser::MaxPartSize);
            QImage image;
            decoder.Decode(part, *pool, image);
        });
        // After each read, the buffer may hold at most two full parts with their headers plus one
        // read.
        Require(parser.BufferedBytes() <= 2 * (TMjpegParser::MaxPartSize + TMjpegParser::MaxHeaderSize) + chunk);
    }
}

QList<QByteArray> MjpegSeeds()
{
    const QByteArray jpeg = SmallJpeg(32, 24, 50);
    // One multipart part with its length declared; the first seed holds two of them.
    const QByteArray part = "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(jpeg.size())
                            + "\r\n\r\n" + jpeg + "\r\n";
    QFile file(TestDataFile(QStringLiteral("ffmpeg-mpjpeg-body.bin")));
    const QByteArray ffmpeg = file.open(QIODevice::ReadOnly) ? file.read(40000) : QByteArray();
    // The first seed uses boundary "frame" with 486-byte reads. The last uses "ffmpeg" with reads
    // of 1 + 63 * 97 = 6112 bytes.
    return {QByteArray("\x01\x05") + part + part, QByteArray("\x00\x40") + part + "--frame--\r\n",
            QByteArray("\x03\x3f") + ffmpeg};
}

void JpegPicture(QByteArrayView data)
{
    TJpegDecoder decoder;
    const auto pool = TFrameBufferPool::Create();
    QImage image;
    // Size limits are checked only on pictures that decoded.
    if (decoder.Decode(data, *pool, image))
        Require(image.width() <= TJpegDecoder::MaxSide && image.height() <= TJpegDecoder::MaxSide);
}

QList<QByteArray> JpegSeeds() { return {SmallJpeg(16, 16, 90), SmallJpeg(40, 8, 20)}; }

void SmsAnswers(QByteArrayView data)
{
    const QByteArray body = data.toByteArray();
    // Every message the parser returns must have a positive id.
    for (const smsengine::TInboundMessage &message : smsengine::ParseRepliesPage(body).Messages)
        Require(message.Id > 0);
    smsengine::ErrorMessage(body);
}

QList<QByteArray> SmsAnswerSeeds()
{
    // A reply page with one good entry and one whose id is a string, and an error body.
    return {QByteArray(R"({"page":1,"pageCount":2,"resources":[{"id":17,"sender":"+4915100000","messageTime":)"
                       R"("2026-12-09T10:00:00+0000","text":"ON Door"},{"id":"x","text":"bad"}]})"),
            QByteArray(R"({"code":401,"message":"Invalid credentials"})")};
}

} // namespace

const QList<TTarget> &Targets()
{
    // The names are the ones FindTarget compares against.
    static const QList<TTarget> targets = {
        {"camera_list", CameraList, CameraListSeeds},     {"settings", Settings, SettingsSeeds},
        {"translation_table", Translation, TranslationSeeds}, {"mjpeg_stream", MjpegStream, MjpegSeeds},
        {"jpeg_picture", JpegPicture, JpegSeeds},         {"sms_answers", SmsAnswers, SmsAnswerSeeds},
    };
    return targets;
}

const TTarget *FindTarget(const char *name)
{
    for (const TTarget &target : Targets())
        if (qstrcmp(target.Name, name) == 0)
            return &target;
    return nullptr;
}

} // namespace fuzz
