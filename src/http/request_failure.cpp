/*
 * Turns a Failure into its GBK message by using the enumerator's value as an index into a table of
 * thirteen texts, so the table must list them in exactly the enum's order.
 */
#include "http/request_failure.h"

#include <array>
#include <cstddef>

#include "text/gbk_text.h"

namespace tovalen::http {

const std::string& FailureText(Failure failure) {
    // Converted to GBK once, by the first request that fails.
    static const std::array<std::string, 13> texts{
        text::Gbk("700 当前系统不支持WinHttp服务!"),
        text::Gbk("701 解析URL地址失败!"),
        text::Gbk("702 创建WinHttp会话失败!"),
        text::Gbk("703 创建WinHttp连接失败!"),
        text::Gbk("704 创建WinHttp请求失败!"),
        text::Gbk("705 设置超时时间失败!"),
        text::Gbk("707 设置代理凭证失败!"),
        text::Gbk("708 禁止自动设置Cookies失败!"),
        text::Gbk("709 重定向设置失败!"),
        text::Gbk("710 设置协议头失败!"),
        text::Gbk("711 发送请求失败!"),
        text::Gbk("712 服务器未响应!"),
        text::Gbk("713 读取数据失败!"),
    };
    // Platform, value 0, picks the first text; Read, value 12, picks the last.
    return texts[static_cast<std::size_t>(failure)];
}

} // namespace tovalen::http
