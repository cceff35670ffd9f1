#include "web_view.hpp"

#include "data_folder.hpp"
#include "download_names.hpp"
#include "downloads.hpp"
#include "navigation_policy.hpp"
#include "sandbox.hpp"
#include "scheme_handler.hpp"

namespace tessary::platform::gtk {
namespace {

WebKitWebContext* create_context(const ShellSettings& settings) {
    // The sandbox can only be chosen before the first web process starts.
    const bool sandboxed = web_process_sandbox_wanted();
    WebKitWebContext* context = nullptr;
    if (settings.web_data_directory) {
        const std::string data = (*settings.web_data_directory / host::DataFolder::kWebStorageFolder).string();
        const std::string cache = (*settings.web_data_directory / host::DataFolder::kWebCacheFolder).string();
        WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
            "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
        context = webkit_web_context_new_with_website_data_manager(manager);
        g_object_unref(manager);
    } else {
        context = webkit_web_context_new();
    }
    webkit_web_context_set_sandbox_enabled(context, sandboxed);
    // Everything is served from memory; a browser's cache would only cost memory.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    serve_app_scheme(context, *settings.assets);
    save_downloads_into(context, settings.downloads_directory.value_or(default_downloads_directory()));
    return context;
}

}  // namespace

WebKitWebView* create_web_view(const ShellSettings& settings, IpcChannel& channel) {
    WebKitWebContext* context = create_context(settings);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    channel.attach(content);
    if (settings.test.user_script) {
        WebKitUserScript* script = webkit_user_script_new(
            settings.test.user_script->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
    WebKitSettings* web_settings = webkit_settings_new_with_settings(
        "enable-html5-local-storage", TRUE, "enable-developer-extras", FALSE,
        "javascript-can-open-windows-automatically", FALSE,
        // Flat pages of text and tables: painting them needs no GPU context,
        // whose driver (a software one where there is no GPU) costs tens of MB in the web process.
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);

    GObject* object = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "settings", web_settings, nullptr));
    g_object_unref(web_settings);
    g_object_unref(content);
    g_object_unref(context);
    if (object == nullptr || !WEBKIT_IS_WEB_VIEW(object)) return nullptr;

    WebKitWebView* view = WEBKIT_WEB_VIEW(object);
    channel.watch(view);
    keep_navigation_in_app(view, *settings.opener);
    return view;
}

}  // namespace tessary::platform::gtk
