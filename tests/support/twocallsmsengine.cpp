// A stand-in SMS library that exports only the two calls every such library has, SendSMS and GetSMS: the
// program must serve with it. It talks to no gateway: sending succeeds, and the inbox holds one message.
#include "smsengine.h"

namespace {

void Write(smsengine_char *buffer, int32_t size, const char *text)
{
    if (!buffer || size < 1)
        return;
    int32_t i = 0;
    for (; text[i] && i < size - 1; ++i)
        buffer[i] = smsengine_char(text[i]);
    buffer[i] = 0;
}

} // namespace

extern "C" {

SMSENGINE_EXPORT unsigned char SMSENGINE_CALL SendSMS(const smsengine_char *, const smsengine_char *,
                                                      const smsengine_char *, const smsengine_char *,
                                                      smsengine_char *ResultBuffer, int32_t ResultBufferSize)
{
    Write(ResultBuffer, ResultBufferSize, "");
    return 1;
}

SMSENGINE_EXPORT unsigned char SMSENGINE_CALL GetSMS(const smsengine_char *, const smsengine_char *,
                                                     smsengine_char *ResultBuffer, int32_t ResultBufferSize)
{
    Write(ResultBuffer, ResultBufferSize, "STATUS{#}447700900123{#}12/13/26 09:00:00{#}");
    return 1;
}
}
