// The exported functions: each runs one exchange with the gateway and reports into the caller's buffer.
#include "smsengine.h"

#include "gatewayanswers.h"
#include "gatewayclient.h"
#include "inbound.h"
#include "resultbuffer.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace smsengine;

namespace {

// The gateway lists at most this many inbound messages per page; more pages than this are not read in one
// call (the rest wait for the next).
constexpr int RepliesPerPage = 100;
constexpr int MaximumPages = 100;
// Pages are read only until their answers come to this many bytes in all, or their messages fill the
// result buffer: a gateway that reports many huge pages must not hold the program's memory.
constexpr qsizetype MaximumPageBytes = 4 * 1024 * 1024;

// Roughly what a message takes in the result buffer ("text{#}sender{#}mm/dd/yy hh:nn:ss{#}").
qsizetype RecordSize(const TInboundMessage &message) { return message.Text.size() + message.Sender.size() + 26; }

unsigned char Finish(smsengine_char *buffer, int32_t size, bool ok, const QString &text)
{
    WriteResult(buffer, size, text);
    return ok ? 1 : 0;
}

// Nothing escapes into the caller: a failure of any kind is a failed call.
template <class Call>
unsigned char Guarded(smsengine_char *buffer, int32_t size, Call call) noexcept
{
    try {
        return call();
    } catch (const std::exception &error) {
        return Finish(buffer, size, false, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return Finish(buffer, size, false, QStringLiteral("Unexpected failure"));
    }
}

// Large answers leave freed memory with the allocator; it goes back to the system.
void ReleaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

extern "C" {

SMSENGINE_EXPORT unsigned char SMSENGINE_CALL SendSMS(const smsengine_char *UserName, const smsengine_char *APIKey,
                                                      const smsengine_char *PhoneNumber, const smsengine_char *Text,
                                                      smsengine_char *ResultBuffer, int32_t ResultBufferSize)
{
    return Guarded(ResultBuffer, ResultBufferSize, [&]() -> unsigned char {
        TGatewayClient client(ArgumentText(UserName), ArgumentText(APIKey));
        const QJsonObject request{{QStringLiteral("text"), ArgumentText(Text)},
                                  {QStringLiteral("phones"), ArgumentText(PhoneNumber).trimmed()}};
        const THttpAnswer answer =
            client.PostJson(QStringLiteral("/api/v2/messages"), QJsonDocument(request).toJson(QJsonDocument::Compact));
        return Finish(ResultBuffer, ResultBufferSize, answer.Succeeded(),
                      answer.Succeeded() ? QString() : FailureText(answer));
    });
}

SMSENGINE_EXPORT unsigned char SMSENGINE_CALL GetSMS(const smsengine_char *UserName, const smsengine_char *APIKey,
                                                     smsengine_char *ResultBuffer, int32_t ResultBufferSize)
{
    return Guarded(ResultBuffer, ResultBufferSize, [&]() -> unsigned char {
        if (!ResultBuffer || ResultBufferSize < 1)
            return 0;
        TGatewayClient client(ArgumentText(UserName), ArgumentText(APIKey));
        // The gateway lists the newest first. The first page tells how many there are; the others are read
        // from the last (the oldest messages) on, until the budget is spent; the newest (of the first page)
        // go in only when every page was read, so that no message overtakes an older one left unread.
        QList<TInboundMessage> messages, newest;
        qsizetype pageBytes = 0, recordBytes = 0;
        QString failure;
        const auto readPage = [&](int page, QList<TInboundMessage> &into) {
            const THttpAnswer answer =
                client.Get(QStringLiteral("/api/v2/replies?page=%1&limit=%2").arg(page).arg(RepliesPerPage));
            if (!answer.Succeeded()) {
                failure = FailureText(answer);
                return 0;
            }
            pageBytes += answer.Body.size();
            const TRepliesPage replies = ParseRepliesPage(answer.Body);
            if (!replies.Valid) {
                failure = QStringLiteral("The gateway's answer could not be read");
                return 0;
            }
            for (const TInboundMessage &message : replies.Messages)
                recordBytes += RecordSize(message);
            into += replies.Messages;
            return std::max(replies.PageCount, 1);
        };
        const auto spent = [&] { return pageBytes >= MaximumPageBytes || recordBytes >= ResultBufferSize; };
        int page = readPage(1, newest);
        if (!failure.isEmpty())
            return Finish(ResultBuffer, ResultBufferSize, false, failure);
        // At least the last page is read, so that every call moves on.
        for (int read = 1; page > 1 && read < MaximumPages; ++read) {
            if (readPage(page--, messages) == 0)
                return Finish(ResultBuffer, ResultBufferSize, false, failure);
            if (spent())
                break;
        }
        if (page == 1)
            messages += newest;
        newest.clear();
        const TDelivery delivery = DeliverInbound(
            messages, qsizetype(ResultBufferSize) - 1,
            [&client](qint64 id, QString &error) {
                const THttpAnswer answer = client.Delete(QStringLiteral("/api/v2/replies/%1").arg(id));
                if (!answer.Succeeded())
                    error = FailureText(answer);
                return answer.Succeeded();
            },
            QDateTime::currentDateTime());
        for (const qint64 id : delivery.Removed)
            qWarning("smsengine: inbound message %lld is too long for the result buffer even cut; removed unread",
                     static_cast<long long>(id));
        messages.clear();
        ReleaseFreedMemory();
        return Finish(ResultBuffer, ResultBufferSize, delivery.Ok, delivery.Text);
    });
}

SMSENGINE_EXPORT unsigned char SMSENGINE_CALL CheckSMSAccount(const smsengine_char *UserName,
                                                              const smsengine_char *APIKey,
                                                              smsengine_char *ResultBuffer,
                                                              int32_t ResultBufferSize)
{
    return Guarded(ResultBuffer, ResultBufferSize, [&]() -> unsigned char {
        TGatewayClient client(ArgumentText(UserName), ArgumentText(APIKey));
        const THttpAnswer answer = client.Get(QStringLiteral("/api/v2/user"));
        return Finish(ResultBuffer, ResultBufferSize, answer.Succeeded(),
                      answer.Succeeded() ? QString() : FailureText(answer));
    });
}

} // extern "C"
