# Word frequencies of the menu prompts' texts: each prompt is put together from phrases, a caller's reference and balance, its punctuation removed and its words lower-cased as keys, counted in an array with the prompt each word was first heard in, and the commonest word and a hash over all keys found by walking the keys.
function prompt_text(s) {
  return openers[s % 4] " " companies[int(s / 4) % 5] ". Your reference is REF" (s % 700) \
    ", and your balance is " (s % 90) " pounds. For " topics[s % 7] ", press " numbers[s % 10] \
    ". For " topics[int(s / 7) % 7] ", press " numbers[int(s / 3) % 10] ". " closers[int(s / 5) % 5]
}

function words_of(text, words,    t) {
  t = tolower(text)
  gsub(/[,.!?]/, "", t)
  return split(t, words, " ")
}

BEGIN {
  for (c = 32; c < 127; c++) ord[sprintf("%c", c)] = c
  split("Welcome to|Thank you for calling|You have reached|Hello and welcome to", openers, "|")
  split("City Gas|Northern Water|Acme Telecom|The Council|Harbour Bank", companies, "|")
  split("billing|a New Account|Technical Support|payments|our Opening Hours|moving home|a meter reading", topics, "|")
  split("zero one two three four five six seven eight nine", numbers, " ")
  split("Please listen carefully, as our options have changed.|To hear these options again, press star.|" \
    "Calls may be recorded for training!|Otherwise, please hold.|Did you know you can pay online?", closers, "|")
  for (j = 0; j < 4; j++) openers[j] = openers[j + 1]
  for (j = 0; j < 5; j++) companies[j] = companies[j + 1]
  for (j = 0; j < 7; j++) topics[j] = topics[j + 1]
  for (j = 0; j < 10; j++) numbers[j] = numbers[j + 1]
  for (j = 0; j < 5; j++) closers[j] = closers[j + 1]
  s = 17; total = 0; nkeys = 0
  for (i = 1; i <= 20000; i++) {
    s = (s * 1103 + 12345) % 65536
    n = words_of(prompt_text(s), words)
    for (j = 1; j <= n; j++) {
      w = words[j]
      if (w in freq) {
        freq[w]++
      } else {
        freq[w] = 1
        first_seen[w] = i
        nkeys++
      }
    }
    total += n
  }
  best = ""; best_n = 0; h = 0
  for (k in freq) {
    f = freq[k]
    if (f > best_n || (f == best_n && k < best)) {
      best = k; best_n = f
    }
    h = (h + f * length(k) + first_seen[k] * ord[substr(k, 1, 1)]) % 1000003
  }
  h = (h * 31 + nkeys) % 1000003
  h = (h * 31 + total) % 1000003
  h = (h * 31 + best_n * length(best)) % 1000003
  printf "%d %s\n", h, best
}
