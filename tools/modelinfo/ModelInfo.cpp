/*
 * Swaps in a private logger, parses the model, prints either the summary lines or the parser's
 * errors, then puts back the previous global logger.
 */
#include "tools/modelinfo/ModelInfo.h"

#include "animation/ModelData.h"
#include "animation/ModelParser.h"
#include "animation/ModelSummary.h"
#include "log/Logger.h"

#include <string>

int RunModelInfo(const char* path, std::FILE* out, std::FILE* err) {
    Logger* const previous = g_pLog;
    // The viewer's logger: the window target only, which no window receives.
    Logger logger(LOG_WINDOW, "log.txt");
    g_pLog = &logger;
    int status = 0;
    {
        ModelParser parser;
        ModelData data;
        if (parser.Parse(data, path)) {
            for (const std::string& line : ModelSummary(data)) {
                std::fprintf(out, "%s\n", line.c_str());
            }
        } else {
            for (const std::string& message : parser.Errors()) {
                std::fprintf(err, "%s\n", message.c_str());
            }
            // Errors are already printed to `err`, so only the status is set here.
            status = 1;
        }
    }
    g_pLog = previous;
    return status;
}
