'use strict';
// Inside the real interface: stores policies under two components, each text
// long enough to run over sheets, opens "QM Policies" with every policy
// closed and presses "Print / Save as PDF". Paper must get every text, and no
// component's or policy's title alone at a sheet's foot.
(function () {
  const paragraph = (n, line) =>
    Array.from({ length: n }, (_, i) => `${line} ${i + 1}: records are kept, reviewed and signed as this policy says.`).join('\n');

  async function seed(host) {
    const now = new Date().toISOString();
    await host.invoke('plugin:sql|load', { db: DB });
    const policies = [];
    for (let i = 1; i <= 4; i += 1) policies.push(['GovernanceLeadership', `Governance policy ${i}`, i]);
    for (let i = 1; i <= 4; i += 1) policies.push(['Resources', `Resources policy ${i}`, i]);
    for (const [component, title, i] of policies) {
      await host.invoke('plugin:sql|execute', {
        db: DB,
        query:
          'INSERT INTO qm_policy (id, tenant_id, component, title, body, sort_order, created_at, updated_at) ' +
          "VALUES ($1, 'tnt_local', $2, $3, $4, $5, $6, $6)",
        values: [`qmp_window_${component}_${i}`, component, title, paragraph(9 + i * 3, `${title}, line`), i, now],
      });
    }
  }

  afterSeeding(seed, (navigation) => {
    button(navigation, 'QM Policies').click();
    waitFor(
      () => document.querySelector('.policy-card') && button(document, 'Print / Save as PDF'),
      (print) => print.click(),
    );
  });
})();
