// Entry of HvEmailSender: sends the due rows of the e-mail queue and ends.
#include <emailsender/EmailSender.h>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    emailsender::EmailSender sender;
    return sender.Run(args);
}
