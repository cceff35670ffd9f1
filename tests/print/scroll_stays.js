'use strict';
// Inside the real interface: a register of 60 findings, opened on Findings in
// the window's own size, then scrolled to the end every way a page can be.
// Only the main area may move: the document itself never scrolls, so the
// header and navigation stay in view. The outcome is printed at the top of
// the main area, and the page printed.
(function () {
  async function seed(host) {
    for (let i = 1; i <= 60; i += 1) {
      const n = String(i).padStart(2, '0');
      await seedFinding(host, {
        engagementId: `eng_scroll_${n}`,
        engagementTitle: `Scroll engagement ${n}`,
        findingId: `fnd_scroll_${n}`,
        title: `Scroll finding ${n}`,
        condition: 'A condition long enough to give the card some height on the page.',
      });
    }
  }

  function report(text) {
    const line = document.createElement('p');
    line.textContent = text;
    document.querySelector('.orv-main').prepend(line);
    window.print();
  }

  afterSeeding(seed, (navigation) => {
    button(navigation, 'Findings').click();
    waitFor(
      () => document.querySelectorAll('main .orv-card').length >= 20 && document.querySelector('main'),
      (main) => {
        const root = document.scrollingElement;
        main.scrollTop = main.scrollHeight;
        window.scrollTo(0, root.scrollHeight);
        root.scrollTop = root.scrollHeight;
        document.querySelector('main .orv-card:last-of-type')?.scrollIntoView();
        setTimeout(() => {
          const moved = [];
          if (root.scrollTop !== 0 || window.scrollY !== 0) moved.push(`the document scrolled by ${root.scrollTop} px`);
          if (root.scrollHeight > window.innerHeight) moved.push(`the document is ${root.scrollHeight} px tall in ${window.innerHeight}`);
          if (document.querySelector('header').getBoundingClientRect().top !== 0) moved.push('the header moved');
          if (main.scrollTop === 0) moved.push('the main area did not scroll');
          report(moved.length === 0 ? 'Scroll check: only the main area moved' : `Scroll check failed: ${moved.join('; ')}`);
        }, 300);
      },
    );
  });
})();
