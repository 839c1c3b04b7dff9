# Caller records sorted by a comb sort (gap shrinking by 1.3) inside a function with locals: parallel arrays of surnames and phone numbers as text put in order of surname, then number; the function hands back its count of swaps, and each batch's order is checked and hashed.
def comb_sort(names, nums, n):
    gap = n
    swaps = 0
    done = False
    while not done:
        gap = int(gap / 1.3)
        if gap <= 1:
            gap = 1
            done = True
        for i in range(n - gap):
            a = names[i]; b = names[i + gap]
            if a > b or (a == b and nums[i + gap] < nums[i]):
                names[i] = b; names[i + gap] = a
                nums[i], nums[i + gap] = nums[i + gap], nums[i]
                swaps += 1
                done = False
    return swaps


surnames = ["Smith", "Jones", "Taylor", "Brown", "Williams", "Wilson", "Johnson", "Davies",
            "Robinson", "Wright", "Thompson", "Evans", "Walker", "White", "Roberts", "Green", "Hall", "Wood",
            "Jackson", "Clarke", "Patel", "Khan", "Lewis", "James", "Phillips", "Mason", "Mitchell", "Rose",
            "Davis", "Rodriguez", "Cox", "Alexander", "Morgan", "Moore", "Martin", "Price", "King", "Lee",
            "Baker", "Harris"]
n = 1200
names = [""] * n
nums = [""] * n
seed = 1; bad = 0; h = 0
for batch in range(80):
    for i in range(n):
        seed = (seed * 1229 + 7) % 65536
        names[i] = surnames[(seed // 16) % 40]
        seed = (seed * 1229 + 7) % 65536
        nums[i] = "07" + str(100000 + seed)
    swaps = comb_sort(names, nums, n)
    for i in range(1, n):
        if names[i - 1] > names[i]:
            bad += 1
        elif names[i - 1] == names[i] and nums[i] < nums[i - 1]:
            bad += 1
    h = (h * 31 + swaps) % 1000003
    for i in range(0, n, 7):
        h = (h * 31 + len(names[i]) * 1000 + int(nums[i][-3:])) % 1000003
print(bad, h)
