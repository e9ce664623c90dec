// SPDX-License-Identifier: GPL-3.0-or-later
// Readable text against the 1.0 extraction and a text-mode browser, on real HTML pages served over
// loopback: bytes on the air, the share of the browser's words our text holds, and whether any text
// of a script or style element reached the air. Prints one Markdown table; nothing passes or fails.
// Usage: readable_bench [PAGE.html ...]   (default: HTML documentation under /usr/share/doc)
#include "common/ascii_case.h"
#include "gateway/service/page_charset.h"
#include "gateway/service/relay_text.h"
#include "gateway/service/web_fetch.h"
#include "testing/file_text.h"
#include "testing/loopback_port.h"

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>

namespace fs = std::filesystem;

namespace {

// Serves each file by its path, one connection at a time, as HTTP/1.0 with no charset named.
class FileServer {
public:
    FileServer() : port_(16), thread_([this] { run(); }) {}
    ~FileServer()
    {
        // The flag is set before the shutdown, which wakes a thread blocked in accept. Without
        // that wake-up, join would wait for a connection that never comes.
        stopping_ = true;
        ::shutdown(port_.fd(), SHUT_RDWR);
        thread_.join();
    }
    int port() const { return port_.port(); }

private:
    void run()
    {
        while (!stopping_) {
            const int client = ::accept(port_.fd(), nullptr, nullptr);
            if (client < 0)
                return;
            std::string request;
            char chunk[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
                if (n <= 0)
                    break;
                request.append(chunk, static_cast<std::size_t>(n));
            }
            const std::size_t from = request.find(' ') + 1;
            std::string path = request.substr(from, request.find(' ', from) - from);
            path = path.substr(0, path.find_first_of("?#"));
            const std::string body = fs::is_regular_file(path) ? readFile(path) : std::string{};
            const std::string response =
                (body.empty() ? "HTTP/1.0 404 Not Found\r\n" : "HTTP/1.0 200 OK\r\n") +
                std::string("Content-Type: text/html\r\n\r\n") + body;
            for (std::size_t sent = 0; sent < response.size();) {
                const ssize_t n = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
            ::close(client);
        }
    }

    // The order of these members matters: thread_ comes last because run() starts at once and uses
    // both port_ and stopping_.
    LoopbackPort port_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

std::string fetched(int port, const std::string& path)
{
    return webFetch({WebScheme::Http, "127.0.0.1", path}, WebMode::Http10, FetchOptions{port, std::chrono::seconds(20)},
                    nullptr, {}, {})
        .page;
}

std::string commandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        // fread returns 0 at the end of the output or on an error, which ends the loop. A command
        // that cannot be started leaves the result empty.
        while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe))
            out.append(chunk, n);
        ::pclose(pipe);
    }
    return out;
}

// Letters and digits: ASCII ones, and code points beyond Latin-1's symbols other than punctuation,
// arrows, box drawing and other symbols (U+2000..U+2BFF, CJK punctuation, full-width ASCII symbols).
bool isWordCharacter(char32_t cp)
{
    if (cp < 0x80)
        return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    // The multiplication and division signs, U+00D7 and U+00F7, sit among the Latin-1 letters and
    // are taken out one by one. U+FFFD stands for undecodable input, so it ends a word too.
    return cp >= 0xC0 && cp != 0xD7 && cp != 0xF7 && !(cp >= 0x2000 && cp <= 0x2BFF) &&
           !(cp >= 0x3000 && cp <= 0x303F) && !(cp >= 0xFF00 && cp <= 0xFF0F) && cp != 0xFFFD;
}

// Runs of three or more letters and digits, case-folded. Link numbers ("[12]") are not words of
// the text: the two number their links differently.
std::multiset<std::string> wordsOf(std::string_view text)
{
    std::multiset<std::string> words;
    std::string word;
    // Counts code points, not bytes: "où" takes three bytes but has two letters, so it is dropped.
    std::size_t letters = 0;
    const auto flush = [&] {
        if (letters >= 3)
            words.insert(word);
        word.clear();
        letters = 0;
    };
    for (std::size_t i = 0; i < text.size();) {
        // "see[12]also" gives "see" and "also", with the number skipped whole. "[]" and "[a]" fail
        // the test and are read as ordinary text, where the bracket merely ends a word.
        if (text[i] == '[') {
            const std::size_t close = text.find_first_not_of("0123456789", i + 1);
            if (close != std::string_view::npos && close > i + 1 && text[close] == ']') {
                flush();
                i = close + 1;
                continue;
            }
        }
        // nextUtf8 moves i past the character, so its start is kept to copy all its bytes. Only
        // ASCII letters are folded; "É" and "é" stay different words.
        const std::size_t from = i;
        const char32_t cp = nextUtf8(text, i);
        if (!isWordCharacter(cp)) {
            flush();
            continue;
        }
        for (std::size_t k = from; k < i; ++k)
            word += asciiLower(text[k]);
        ++letters;
    }
    // The last word may have no separator after it.
    flush();
    return words;
}

// Counts a repeated word as often as both sides have it. With theirs "the the rain" and ours "the
// rain rain", min(2,1) + min(1,1) = 2 of 3 words are held. Extra words of ours cost nothing.
double shareHeld(const std::multiset<std::string>& theirs, const std::multiset<std::string>& ours)
{
    if (theirs.empty())
        return 1.0;
    std::size_t held = 0;
    // upper_bound jumps past the equal words, so each distinct word is counted once with its full
    // multiplicity.
    for (auto at = theirs.begin(); at != theirs.end(); at = theirs.upper_bound(*at))
        held += std::min(theirs.count(*at), ours.count(*at));
    return static_cast<double>(held) / static_cast<double>(theirs.size());
}

// The text before a trailing list: w3m's "References:", our "Links:".
std::string_view withoutList(std::string_view text, std::string_view head)
{
    // Searching from the end leaves an earlier line with the same heading in the text. The
    // callers' headings include the line ends, \n for w3m and \r for ours, so the word inside a
    // sentence does not match.
    const std::size_t at = text.rfind(head);
    return at == std::string_view::npos ? text : text.substr(0, at);
}

// Lines of 16 or more characters inside the page's script and style elements.
std::vector<std::string> scriptAndStyleLines(const std::string& body)
{
    std::vector<std::string> lines;
    htmlDocPtr doc = htmlReadMemory(body.data(), static_cast<int>(body.size()), nullptr, "UTF-8",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc)
        return lines;
    // An explicit stack walks the tree, so deeply nested markup cannot exhaust the call stack. The
    // root may be null, which the check after the pop handles.
    std::vector<xmlNode*> stack{xmlDocGetRootElement(doc)};
    while (!stack.empty()) {
        xmlNode* node = stack.back();
        stack.pop_back();
        if (!node)
            continue;
        const std::string name = node->name ? reinterpret_cast<const char*>(node->name) : "";
        if (node->type == XML_ELEMENT_NODE && (name == "script" || name == "style")) {
            // The returned string belongs to the caller; the stream copies it before xmlFree
            // releases it.
            xmlChar* content = xmlNodeGetContent(node);
            std::istringstream text(content ? reinterpret_cast<const char*>(content) : "");
            xmlFree(content);
            for (std::string line; std::getline(text, line);) {
                // On a blank line the search returns npos, so this erases everything, and the next
                // erase then starts at 0 on an empty string.
                line.erase(0, line.find_first_not_of(" \t\r"));
                line.erase(line.find_last_not_of(" \t\r") + 1);
                // Very short lines, such as a lone brace, could turn up in ordinary text and count
                // as leaks by chance.
                if (line.size() >= 16)
                    lines.push_back(line);
            }
            continue;
        }
        for (xmlNode* child = node->children; child; child = child->next)
            stack.push_back(child);
    }
    xmlFreeDoc(doc);
    return lines;
}

// One page per folder of HTML documentation, small enough that the gateway keeps all of it.
std::vector<std::string> defaultCorpus()
{
    // Directory order is unspecified, so the smallest path of each folder is kept and the map
    // sorts the folders: the same files give the same table on each run.
    std::map<std::string, std::string> byFolder;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator("/usr/share/doc", error); it != fs::end(it); it.increment(error)) {
        if (!it->is_regular_file(error) || it->path().extension() != ".html")
            continue;
        // On an error file_size returns the largest value of its type, so the upper limit also
        // drops files whose size cannot be read.
        const auto size = it->file_size(error);
        if (size < 2000 || size > 60000)
            continue;
        const std::string folder = it->path().parent_path().string();
        const std::string path = it->path().string();
        if (!byFolder.contains(folder) || path < byFolder[folder])
            byFolder[folder] = path;
    }
    std::vector<std::string> pages;
    for (const auto& [folder, path] : byFolder)
        pages.push_back(path);
    return pages;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> pages(argv + 1, argv + argc);
    if (pages.empty())
        pages = defaultCorpus();
    FileServer server;
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());

    std::printf("| page | body bytes | 1.0 bytes | readable bytes | w3m bytes | w3m words held | script/style lines on the air |\n");
    std::printf("| --- | ---: | ---: | ---: | ---: | ---: | ---: |\n");
    std::size_t pagesWithinGoal = 0;
    for (const std::string& page : pages) {
        const std::string response = fetched(server.port(), page);
        const std::string body = response.substr(std::min(response.find("\r\n\r\n") + 4, response.size()));
        FetchPlan plan;
        plan.address.host = "127.0.0.1";
        plan.address.path = page;
        const RelayText classic = relayText(response, plan, {TextMode::Classic, AirCharset::Ascii});
        const RelayText readable = relayText(response, plan, {TextMode::Readable, AirCharset::Ascii});
        // Words are compared in UTF-8 on both sides, so a transliterated letter is no lost word.
        const RelayText readableUtf8 = relayText(response, plan, {TextMode::Readable, AirCharset::Utf8});
        const std::string w3m =
            commandOutput("w3m -dump -o display_link_number=1 -O UTF-8 '" + base + page + "' 2>/dev/null");
        const double held = shareHeld(wordsOf(withoutList(w3m, "\nReferences:\n")),
                                      wordsOf(withoutList(readableUtf8.text, "\rLinks:\r")));
        std::size_t scriptLines = 0;
        for (const std::string& line : scriptAndStyleLines(body))
            scriptLines += readableUtf8.text.find(line) != std::string::npos;
        if (readable.text.size() <= w3m.size() && held >= 0.98 && scriptLines == 0)
            ++pagesWithinGoal;
        std::printf("| %s | %zu | %zu | %zu | %zu | %.1f%% | %zu |\n", page.c_str(), body.size(), classic.text.size(),
                    readable.text.size(), w3m.size(), 100.0 * held, scriptLines);
    }
    std::printf("\n%zu of %zu pages within the goal (bytes <= w3m's, >= 98%% of its words, no script or style text).\n",
                pagesWithinGoal, pages.size());
    return 0;
}
