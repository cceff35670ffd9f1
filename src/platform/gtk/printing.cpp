#include "printing.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "download_names.hpp"

namespace tessary::platform::gtk {
namespace {

// Where every print of the view goes when there is to be no dialog.
struct PdfTarget {
    std::string path;
    std::string uri;
};

// One print in progress; lives until WebKit reports it finished.
struct PrintJob {
    WebKitPrintOperation* operation;
    std::string pdf_path;  // empty when printing through the dialog
    bool failed = false;
};

void end(PrintJob* job) {
    g_object_unref(job->operation);
    delete job;
}

void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
    static_cast<PrintJob*>(data)->failed = true;
    g_printerr("printing failed: %s\n", error->message);
}

void on_finished(WebKitPrintOperation*, gpointer data) {
    auto* job = static_cast<PrintJob*>(data);
    if (!job->pdf_path.empty() && !job->failed) g_printerr("printed to %s\n", job->pdf_path.c_str());
    end(job);
}

void print_to_file(WebKitPrintOperation* operation, const PdfTarget& pdf) {
    GtkPrintSettings* settings = gtk_print_settings_new();
    // GTK names its file printer in the user's language.
    gtk_print_settings_set_printer(settings, g_dgettext("gtk30", "Print to File"));
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, pdf.uri.c_str());
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
    webkit_print_operation_print(operation);
}

// "Print to File" starts from the document's own title in the Documents
// folder; left alone, GTK offers "output.pdf" in the working directory.
void offer_file_name(WebKitWebView* view, WebKitPrintOperation* operation) {
    const gchar* title = webkit_web_view_get_title(view);
    const std::string name = print_file_name(title != nullptr ? title : "");
    const std::filesystem::path folder = default_documents_directory();
    const std::filesystem::path file = folder / name;
    gchar* folder_uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
    gchar* file_uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    if (folder_uri != nullptr && file_uri != nullptr) {
        GtkPrintSettings* settings = gtk_print_settings_new();
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_DIR, folder_uri);
        // The base name goes without its extension; GTK adds the format's own.
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME,
                               name.substr(0, name.size() - std::string_view(".pdf").size()).c_str());
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, file_uri);
        webkit_print_operation_set_print_settings(operation, settings);
        g_object_unref(settings);
        g_printerr("print to file offered as %s\n", file.c_str());
    }
    g_free(folder_uri);
    g_free(file_uri);
}

gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer data) {
    const auto* pdf = static_cast<const PdfTarget*>(data);
    // WebKit drops its reference once the signal returns; printing goes on after that.
    auto* job = new PrintJob{WEBKIT_PRINT_OPERATION(g_object_ref(operation)), pdf != nullptr ? pdf->path : ""};
    g_signal_connect(operation, "failed", G_CALLBACK(on_failed), job);
    g_signal_connect(operation, "finished", G_CALLBACK(on_finished), job);
    if (pdf != nullptr) {
        print_to_file(operation, *pdf);
        return TRUE;
    }
    offer_file_name(view, operation);
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    // A cancelled dialog prints nothing, and "finished" never comes.
    if (webkit_print_operation_run_dialog(operation, parent) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) end(job);
    return TRUE;
}

void free_target(gpointer data, GClosure*) { delete static_cast<PdfTarget*>(data); }

// A print the host asked for (not the page): its file and who waits for it.
struct HostPrint {
    WebKitWebView* view;  // a reference held until the print starts
    std::string path;
    host::PagePrinter::Done done;
    WebKitPrintOperation* operation = nullptr;
    std::optional<std::string> failure{};
};

void on_host_print_failed(WebKitPrintOperation*, GError* error, gpointer data) {
    static_cast<HostPrint*>(data)->failure = error->message;
}

void on_host_print_finished(WebKitPrintOperation*, gpointer data) {
    std::unique_ptr<HostPrint> print(static_cast<HostPrint*>(data));
    g_object_unref(print->operation);
    print->done(print->failure);
}

// On the window's thread.
gboolean start_host_print(gpointer data) {
    auto* print = static_cast<HostPrint*>(data);
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(print->path.c_str(), nullptr, &error);
    if (uri == nullptr) {
        print->done(std::string(error->message));
        g_error_free(error);
        g_object_unref(print->view);
        delete print;
        return G_SOURCE_REMOVE;
    }
    print->operation = webkit_print_operation_new(print->view);
    g_object_unref(print->view);
    g_signal_connect(print->operation, "failed", G_CALLBACK(on_host_print_failed), print);
    g_signal_connect(print->operation, "finished", G_CALLBACK(on_host_print_finished), print);
    print_to_file(print->operation, PdfTarget{print->path, uri});
    g_free(uri);
    return G_SOURCE_REMOVE;
}

}  // namespace

void handle_print_requests(WebKitWebView* view, const std::optional<std::filesystem::path>& pdf) {
    PdfTarget* target = nullptr;
    if (pdf) {
        gchar* absolute = g_canonicalize_filename(pdf->c_str(), nullptr);
        const std::string path = absolute;
        g_free(absolute);
        GError* error = nullptr;
        gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
        if (uri == nullptr) {
            g_printerr("cannot print to %s: %s\n", path.c_str(), error->message);
            g_error_free(error);
        } else {
            target = new PdfTarget{path, uri};
            g_free(uri);
        }
    }
    g_signal_connect_data(view, "print", G_CALLBACK(on_print), target, &free_target, GConnectFlags{});
}

void print_for_host(WebKitWebView* view, host::PagePrinter& printer) {
    printer.install([view](const std::filesystem::path& pdf, host::PagePrinter::Done done) {
        gchar* absolute = g_canonicalize_filename(pdf.c_str(), nullptr);
        auto* print = new HostPrint{WEBKIT_WEB_VIEW(g_object_ref(view)), absolute, std::move(done)};
        g_free(absolute);
        g_main_context_invoke(nullptr, &start_host_print, print);
    });
}

}  // namespace tessary::platform::gtk
