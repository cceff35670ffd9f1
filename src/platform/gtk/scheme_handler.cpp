#include "scheme_handler.hpp"

#include <string>

#include "app_scheme.hpp"

namespace tessary::platform::gtk {
namespace {

// Text without a declared charset would be read as Latin-1 by the web view.
std::string content_type(std::string_view mime_type) {
    std::string type(mime_type);
    const bool text = type.starts_with("text/") || type == "application/json" || type == "image/svg+xml" ||
                      type == "application/javascript";
    if (text && type.find("charset") == std::string::npos) type += "; charset=utf-8";
    return type;
}

void delete_string(gpointer text) { delete static_cast<std::string*>(text); }

void finish_with_error(WebKitURISchemeRequest* request, const char* message) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, message);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, const host::AssetTable& assets) {
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    gchar* decoded = raw_path ? g_uri_unescape_string(raw_path, nullptr) : nullptr;
    // A path that does not decode (an escaped NUL, say) names no file and falls back to the page.
    const std::string path = decoded ? decoded : (raw_path ? raw_path : "/");
    g_free(decoded);

    auto served = assets.serve(path);
    if (!served) {
        finish_with_error(request, "the interface is not embedded");
        return;
    }
    // The stream reads the body in place; the body is freed with the stream's bytes.
    auto* body = new std::string(std::move(served->body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), &delete_string, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response, content_type(served->mime_type).c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// A C callback: an exception must not unwind into WebKit, which would end
// the process. A damaged embedded file fails its one request instead.
void on_request(WebKitURISchemeRequest* request, gpointer user_data) {
    try {
        serve(request, *static_cast<const host::AssetTable*>(user_data));
    } catch (const std::exception& error) {
        g_printerr("cannot serve %s: %s\n", webkit_uri_scheme_request_get_uri(request), error.what());
        finish_with_error(request, error.what());
    } catch (...) {
        finish_with_error(request, "the file cannot be served");
    }
}

}  // namespace

void serve_app_scheme(WebKitWebContext* context, const host::AssetTable& assets) {
    webkit_web_context_register_uri_scheme(context, kAppScheme, &on_request,
                                           const_cast<host::AssetTable*>(&assets), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace tessary::platform::gtk
